#!/usr/bin/env bash
# A private CUPS server for the printing tests; the system's CUPS is never
# touched.
#
#   scripts/private-cups.sh start DIR   start cupsd, create the queue, return
#   scripts/private-cups.sh stop DIR    stop the cupsd recorded in DIR
#
# Everything lives under DIR (which must exist): the configuration, spool,
# logs, cache and state, and the unix socket DIR/cups.sock, the server's only
# listener (no TCP port). Clients reach it with CUPS_SERVER=DIR/cups.sock.
#
# The queue LamelorPDF (the server's default) takes PDF, runs only pdftopdf
# (so Qt's images arrive byte-exact) and hands each job to a tiny backend that
# keeps one file per job: DIR/out/job-<id>.pdf, plus DIR/out/job-<id>.title
# holding the job name exactly as CUPS received it. The .pdf appears only when
# the job's output is complete.
set -euo pipefail

readonly queue=LamelorPDF
readonly start_timeout_s=20
readonly stop_timeout_s=10

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}

[ $# -eq 2 ] || usage
action=$1
dir=$(cd "$2" && pwd)
sock="$dir/cups.sock"
pid_file="$dir/cupsd.pid"

find_ppd() {
  local p
  for p in /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd \
    /usr/share/cups/model/Generic-PDF_Printer-PDF.ppd; do
    [ -r "$p" ] && { echo "$p"; return 0; }
  done
  echo "private-cups: no Generic-PDF_Printer-PDF.ppd (package cups-filters)" >&2
  return 1
}

write_config() {
  mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,log,cache,state,serverbin/backend,out}
  # Filters run as user lp and must reach their temporary files and the
  # output through every parent folder.
  chmod 0755 "$dir" "$dir"/{etc,spool,log,cache,state,serverbin,serverbin/backend}
  chmod 0710 "$dir/spool" && chmod 1770 "$dir/spool/tmp"
  if [ "$(id -u)" -eq 0 ]; then
    chgrp lp "$dir/spool" "$dir/spool/tmp"
    chown lp:lp "$dir/out"
  fi
  chmod 0755 "$dir/out"

  # The system's filters and helpers, and our own backend instead of the
  # system's backends.
  local d
  for d in filter cgi-bin daemon driver monitor notifier; do
    [ -e "/usr/lib/cups/$d" ] && ln -sfn "/usr/lib/cups/$d" "$dir/serverbin/$d"
  done
  cat >"$dir/serverbin/backend/lamelor" <<'EOF'
#!/bin/sh
# lamelor:/FOLDER - keeps each job's output as FOLDER/job-<id>.pdf and its
# name as FOLDER/job-<id>.title. Arguments: job user title copies options [file].
if [ $# -eq 0 ]; then
  echo 'direct lamelor "Unknown" "Lamelor test output"'
  exit 0
fi
folder=${DEVICE_URI#lamelor:}
out="$folder/job-$1"
umask 022
printf '%s' "$3" >"$out.title.tmp" || exit 1
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$out.pdf.tmp" || exit 1
mv "$out.title.tmp" "$out.title" && mv "$out.pdf.tmp" "$out.pdf"
EOF
  chmod 0755 "$dir/serverbin/backend/lamelor"

  cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir/etc
ServerBin $dir/serverbin
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup root
Group lp
EOF

  cat >"$dir/cupsd.conf" <<EOF
Listen $sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultPolicy open
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy open>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

running_pid() {
  local pid
  [ -s "$pid_file" ] || return 1
  pid=$(cat "$pid_file")
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  echo "$pid"
}

start() {
  if running_pid >/dev/null; then
    echo "private-cups: already running in $dir" >&2
    return 1
  fi
  local ppd
  ppd=$(find_ppd)
  write_config
  rm -f "$pid_file"
  # A copy of cupsd: a security profile written for /usr/sbin/cupsd (AppArmor
  # on Debian desktops) would keep it out of these folders and our backend.
  cp /usr/sbin/cupsd "$dir/cupsd"
  # cupsd 2.4 has no PidFile: run it in the foreground, detached from this
  # shell and its terminal, and record its PID ourselves.
  setsid "$dir/cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
    </dev/null >>"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$pid_file"

  local waited=0
  until lpstat -h "$sock" -r 2>/dev/null | grep -q 'is running'; do
    if ! running_pid >/dev/null || [ "$waited" -ge $((start_timeout_s * 10)) ]; then
      echo "private-cups: cupsd exited or did not answer on $sock within ${start_timeout_s}s" >&2
      tail -n 20 "$dir/log/error_log" >&2 2>/dev/null || true
      stop || true
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done

  lpadmin -h "$sock" -p "$queue" -E -v "lamelor:$dir/out" -P "$ppd" \
    -D "Lamelor test PDF printer"
  lpadmin -h "$sock" -d "$queue"
  lpstat -h "$sock" -p "$queue" | grep -q 'enabled' || {
    echo "private-cups: queue $queue is not enabled" >&2
    return 1
  }
  echo "private-cups: cupsd $(running_pid) on $sock, default queue $queue, output $dir/out"
}

stop() {
  local pid waited=0
  pid=$(running_pid) || return 0
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$waited" -ge $((stop_timeout_s * 10)) ]; then
      kill -KILL "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  rm -f "$pid_file" "$sock"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac

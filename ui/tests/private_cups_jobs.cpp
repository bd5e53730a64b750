/*
 * Helpers for tests against a private CUPS scheduler: they find its socket and output folder, read
 * finished job numbers from job-N.pdf names, and poll until a newer job appears or the queue
 * stops. WaitForJobAfter builds on FinishedJobs, which builds on JobOutputFolder.
 */
#include "ui/tests/private_cups_jobs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

#include "ui/tests/pdf_page_image.h"

namespace {

constexpr int kJobTimeoutMs = 30000;

}  // namespace

QString CupsSocket() { return qEnvironmentVariable("CUPS_SERVER"); }

bool PrivateCupsRunning() {
  // The socket check comes first, so a missing server fails without running lpstat.
  if (CupsSocket().isEmpty() || !QFileInfo::exists(CupsSocket())) return false;
  bool ok = false;
  return RunTool("lpstat", {"-r"}, ok).contains("is running") && ok;
}

QString JobOutputFolder() {
  const QString folder = qEnvironmentVariable("LAMELOR_TEST_PRINTER_OUTPUT");
  return folder.isEmpty() ? QFileInfo(CupsSocket()).absolutePath() + "/out" : folder;
}

QList<int> FinishedJobs() {
  QList<int> jobs;
  // Strips "job-" and ".pdf": "job-12.pdf" gives 12, and a non-numeric middle gives 0.
  for (const QString& name : QDir(JobOutputFolder()).entryList({"job-*.pdf"}, QDir::Files))
    jobs.append(name.mid(4, name.size() - 8).toInt());
  std::sort(jobs.begin(), jobs.end());
  return jobs;
}

int LastJob() {
  const QList<int> jobs = FinishedJobs();
  return jobs.isEmpty() ? 0 : jobs.last();
}

QString JobFile(int job, const char* suffix) {
  return QStringLiteral("%1/job-%2.%3").arg(JobOutputFolder()).arg(job).arg(QLatin1String(suffix));
}

int WaitForJobAfter(int after, QString& error) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kJobTimeoutMs) {
    const QList<int> jobs = FinishedJobs();
    // Only the highest number is returned, even if several jobs finished since the last poll.
    if (!jobs.isEmpty() && jobs.last() > after) return jobs.last();
    bool ok = false;
    const QByteArray state =
        RunTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), QLatin1String(kQueue)}, ok);
    // A failed lpstat run is ignored and polling continues; only a disabled queue ends the wait
    // early.
    if (ok && state.contains("disabled")) {
      error = QStringLiteral("the queue stopped: ") + QString::fromUtf8(state);
      return -1;
    }
    QThread::msleep(100);
  }
  error = QStringLiteral("no job output within the time limit");
  return -1;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

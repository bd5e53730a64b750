// Runs the built lamelor-export as a subprocess and collects what it said.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

struct ProgramRun {
  int status = -1;  // exit status; 128 + signal when killed
  std::string err;  // standard error
};

// Starts the program with `args`, standard error into `errFile` and
// standard output into `outFile`; its pid.
inline pid_t StartExport(const std::vector<std::string>& args, const std::string& errFile,
                         const std::string& outFile = "/dev/null") {
  std::vector<std::string> all = {LAMELOR_EXPORT_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline ProgramRun FinishExport(pid_t pid, const std::string& errFile) {
  ProgramRun run;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid)
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

inline ProgramRun RunExport(const std::vector<std::string>& args, const std::string& errFile) {
  return FinishExport(StartExport(args, errFile), errFile);
}

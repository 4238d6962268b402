// The viewer's command line that ends before any window: options it does not know and an empty
// file name are refused with a message and status 2, before a display is even looked for.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct TRun {
  int Status = -1;
  std::string Output;  // standard error and standard output together
};

TRun RunProgram(const std::string& Arguments) {
  TRun run;
  // No display: a case that got as far as the window fails otherwise than it should.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" PEVRANA_PROGRAM "' " + Arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.Output += buffer.data();
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CommandLineTest, UnknownOptionsAndEmptyNamesAreRefused) {
  struct TCase {
    const char* Arguments;
    int Status;
    const char* Says;
  } const cases[] = {
      {"--unknown-option", 2, "unknown option --unknown-option"},
      {"-x some.md", 2, "unknown option -x"},
      {"''", 2, "no file was named"},
      {"-- ''", 2, "no file was named"},
      {"--help", 0, "Usage: pevrana"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Arguments);
    const TRun run = RunProgram(test.Arguments);
    EXPECT_EQ(run.Status, test.Status) << run.Output;
    EXPECT_NE(run.Output.find(test.Says), std::string::npos) << run.Output;
  }
  // The refusal of an option shows the usage as well.
  EXPECT_NE(RunProgram("--unknown-option").Output.find("Usage: pevrana"), std::string::npos);
}

}  // namespace

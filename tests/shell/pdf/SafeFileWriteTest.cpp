/*
 * Checks that WriteFileAtomically either replaces a file completely or leaves the old one
 * untouched, without a stray temporary file. Failures are provoked in a forked child, since
 * dropping root or limiting the file size cannot be taken back in the test process; the child
 * reports through a pipe and its exit status. The parent arranges the files beforehand and
 * inspects them afterwards. The remaining tests run directly and cover permissions, symbolic links
 * and errors thrown by a caller's own writer.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>

#include "TestFiles.h"
#include "shell/pdf/SafeFileWrite.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;
using testing::FileNames;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

struct ChildOutcome {
  // The values double as the child's exit status. NotPrepared is the default, so a failed pipe or
  // a child ended by a signal also counts as not prepared.
  enum Kind { WriteError, NoError, OtherError, NotPrepared } Result = NotPrepared;
  int Code = 0;
  std::string Message;
};

// Runs Action in a child process after Prepare, so that a lowered privilege or file size limit
// stays there; reports how Action ended.
ChildOutcome RunInChild(const std::function<bool()>& Prepare, const std::function<void()>& Action) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return {};
  pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    auto Report = [&](ChildOutcome::Kind Kind, int Code, const std::string& Message) {
      // Sends the error number, a line break and the message, for example "13", a line break and
      // the text for EACCES.
      std::string Text = std::to_string(Code) + "\n" + Message;
      (void)!write(Pipe[1], Text.data(), Text.size());
      // Ends the child at once, without the destructors and exit handlers it inherited from the
      // test process. It also keeps the child from running into the parent's code below.
      _exit(Kind);
    };
    if (!Prepare()) Report(ChildOutcome::NotPrepared, 0, "");
    try {
      Action();
      Report(ChildOutcome::NoError, 0, "");
    } catch (const FileWriteError& Error) {
      Report(ChildOutcome::WriteError, Error.Code().value(), Error.what());
    } catch (const std::exception& Error) {
      Report(ChildOutcome::OtherError, 0, Error.what());
    }
  }
  // The parent must close its own writing end, or the read loop would never see the end of the
  // data. Reading comes before waitpid, because a child blocked on a full pipe would not exit.
  close(Pipe[1]);
  std::string Text;
  char Chunk[512];
  ssize_t Read;
  while ((Read = read(Pipe[0], Chunk, sizeof(Chunk))) > 0) Text.append(Chunk, Read);
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  ChildOutcome Outcome;
  if (!WIFEXITED(Status)) return Outcome;
  Outcome.Result = static_cast<ChildOutcome::Kind>(WEXITSTATUS(Status));
  // Only the first line break separates the two parts, so the message itself may contain more.
  size_t Break = Text.find('\n');
  if (Break != std::string::npos) {
    Outcome.Code = std::stoi(Text.substr(0, Break));
    Outcome.Message = Text.substr(Break + 1);
  }
  return Outcome;
}

// Root may write anywhere: the child gives up root for the unprivileged user "nobody".
bool BecomeUnprivileged() {
  // Without root, the permission bits already apply to this process.
  if (geteuid() != 0) return true;
  // The user is changed last: after giving up root the process could no longer change its groups.
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// Lets the file size limit stand in for a full disk: writing past it fails with EFBIG.
bool LimitFileSize() {
  // By default this signal ends the process; when it is ignored, the write returns an error
  // instead.
  signal(SIGXFSZ, SIG_IGN);
  rlimit Limit{4096, 4096};
  return setrlimit(RLIMIT_FSIZE, &Limit) == 0;
}

// One way for a write to fail. Arrange runs in the parent and Prepare in the child, just before
// the write.
struct FailureCase {
  const char* Name;
  // Makes the situation in Folder and gives the target.
  std::function<fs::path(const fs::path& Folder)> Arrange;
  std::function<bool()> Prepare;
  int ExpectedCode;
};

TEST(SafeFileWriteTest, FailureLeavesTheExistingTargetAndNoTemporaryFile) {
  const std::string Old = "the export of yesterday";
  // Far more than the 4096 bytes that LimitFileSize allows, so the write breaks off partway.
  const std::string New(100000, 'n');
  auto NoPreparation = [] { return true; };
  const FailureCase Cases[] = {
      {"read-only folder",
       [&](const fs::path& Folder) {
         fs::create_directory(Folder / "locked");
         WriteFile(Folder / "locked" / "notes.pdf", Old);
         // Nobody may write here, but others may read and enter, because the child reaches the
         // folder as "nobody" and not as its owner.
         fs::permissions(Folder / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
         return Folder / "locked" / "notes.pdf";
       },
       BecomeUnprivileged, EACCES},
      {"disk full",
       [&](const fs::path& Folder) {
         WriteFile(Folder / "notes.pdf", Old);
         return Folder / "notes.pdf";
       },
       LimitFileSize, EFBIG},
      {"missing folder", [&](const fs::path& Folder) { return Folder / "gone" / "notes.pdf"; },
       NoPreparation, ENOENT},
      {"target is a folder",
       [&](const fs::path& Folder) {
         // The folder gets a file inside, which later shows that its content survived.
         fs::create_directory(Folder / "notes.pdf");
         WriteFile(Folder / "notes.pdf" / "inside.txt", Old);
         return Folder / "notes.pdf";
       },
       NoPreparation, EISDIR},
  };
  for (const FailureCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ScratchFolder Folder;
    fs::path Target = Case.Arrange(Folder.Path());
    fs::path TargetFolder = Target.parent_path();
    // A missing parent folder gives an empty list, as there is nothing to enumerate.
    std::vector<std::string> Before =
        fs::exists(TargetFolder) ? FileNames(TargetFolder) : std::vector<std::string>{};

    // Both forms of the function, bytes and writer callback, must fail alike and leave the same
    // files behind.
    for (bool ThroughWriter : {false, true}) {
      SCOPED_TRACE(ThroughWriter ? "content written through the path" : "content as bytes");
      ChildOutcome Outcome = RunInChild(Case.Prepare, [&] {
        if (!ThroughWriter) {
          WriteFileAtomically(Target, New);
          return;
        }
        WriteFileAtomically(Target, [&](const fs::path& Temp) {
          std::ofstream Out(Temp, std::ios::binary);
          Out << New;
          // The flush forces buffered bytes out while the error can still be thrown; in the
          // destructor it would go unnoticed.
          if (!Out.flush())
            throw FileWriteError(Target, std::error_code(errno, std::generic_category()));
        });
      });
      // This skips the rest of the whole test, including the cases that follow.
      if (Outcome.Result == ChildOutcome::NotPrepared)
        GTEST_SKIP() << "cannot arrange " << Case.Name;
      ASSERT_EQ(Outcome.Result, ChildOutcome::WriteError) << Outcome.Message;
      EXPECT_EQ(Outcome.Code, Case.ExpectedCode) << Outcome.Message;
      EXPECT_NE(Outcome.Message.find("\"" + Target.string() + "\""), std::string::npos)
          << Outcome.Message;

      if (fs::is_directory(Target)) {
        EXPECT_EQ(ReadFile(Target / "inside.txt"), Old);
      } else if (fs::exists(TargetFolder)) {
        EXPECT_EQ(ReadFile(Target), Old);
      }
      if (fs::exists(TargetFolder)) {
        EXPECT_EQ(FileNames(TargetFolder), Before);
      }
    }
  }
}

TEST(SafeFileWriteTest, WritesNewAndReplacesExistingFilesKeepingTheirPermissions) {
  ScratchFolder Folder;
  // A fixed mask makes the mode of a new file predictable: 0666 without 022 is 0644. The old mask
  // is restored right after the write.
  mode_t Previous = umask(022);
  // The length is given because the content holds a zero byte: 8 bytes of signature, the zero and
  // 4 letters make 13. Without it the string would end after 8.
  WriteFileAtomically(Folder / "new.png", std::string("\x89PNG\r\n\x1a\n\0data", 13));
  umask(Previous);
  EXPECT_EQ(ReadFile(Folder / "new.png"), std::string("\x89PNG\r\n\x1a\n\0data", 13));
  EXPECT_EQ(fs::status(Folder / "new.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  WriteFile(Folder / "private.pdf", "old");
  // 0600 differs from the 0644 of a new file, so the check below can tell kept permissions from
  // fresh ones.
  fs::permissions(Folder / "private.pdf", fs::perms::owner_read | fs::perms::owner_write);
  WriteFileAtomically(Folder / "private.pdf", std::string("new content"));
  EXPECT_EQ(ReadFile(Folder / "private.pdf"), "new content");
  EXPECT_EQ(fs::status(Folder / "private.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // An empty content makes an empty file.
  WriteFileAtomically(Folder / "private.pdf", std::string());
  EXPECT_EQ(fs::file_size(Folder / "private.pdf"), 0u);
  EXPECT_EQ(FileNames(Folder.Path()), (std::vector<std::string>{"new.png", "private.pdf"}));
}

TEST(SafeFileWriteTest, SymbolicLinkTargetReplacesTheFileItNames) {
  ScratchFolder Folder;
  fs::create_directory(Folder / "real");
  WriteFile(Folder / "real" / "page.pdf", "old");
  // The link's text is relative and counts from the folder of the link, not from the working
  // directory.
  fs::create_symlink("real/page.pdf", Folder / "link.pdf");
  WriteFileAtomically(Folder / "link.pdf", std::string("new"));
  EXPECT_TRUE(fs::is_symlink(Folder / "link.pdf"));
  EXPECT_EQ(ReadFile(Folder / "real" / "page.pdf"), "new");
  EXPECT_EQ(FileNames(Folder / "real"), std::vector<std::string>{"page.pdf"});
}

TEST(SafeFileWriteTest, WriterFillsTheTemporaryFileAndItsErrorPassesUnchanged) {
  ScratchFolder Folder;
  fs::path Target = Folder / "shot.png";
  WriteFileAtomically(Target, [&](const fs::path& Temp) {
    // The temporary file lies in the target's own folder, and so on the same file system, where a
    // rename can replace the target in one step.
    EXPECT_EQ(Temp.parent_path(), Folder.Path());
    // The target must not appear before the writer has finished.
    EXPECT_FALSE(fs::exists(Target));
    // The unnamed stream is destroyed at the end of the statement, so the bytes are written before
    // the writer returns.
    std::ofstream(Temp, std::ios::binary) << "first";
  });
  EXPECT_EQ(ReadFile(Target), "first");

  // A type of its own, unknown to WriteFileAtomically, shows that the writer's error arrives
  // neither wrapped nor converted.
  struct EncoderError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  try {
    WriteFileAtomically(Target, [&](const fs::path& Temp) {
      // Leaves a partly filled temporary file behind, which must neither reach the target nor stay
      // in the folder.
      std::ofstream(Temp, std::ios::binary) << "half of the sec";
      throw EncoderError("the image could not be encoded");
    });
    ADD_FAILURE() << "the writer's error was lost";
  } catch (const EncoderError& Error) {
    EXPECT_STREQ(Error.what(), "the image could not be encoded");
  }
  EXPECT_EQ(ReadFile(Target), "first");
  EXPECT_EQ(FileNames(Folder.Path()), std::vector<std::string>{"shot.png"});
}

}  // namespace
}  // namespace pevrana

// Pending files: nothing stands under the final name (nor, with unnamed files, under any name)
// until Commit; a discarded or failed file leaves the folder as it was; a replaced file's mode is
// kept and a link under the name is replaced, not written through; names up to the file system's
// limit; on POSIX systems, the signals that end a process and a file-size limit leave no file.
// Each case runs with the hidden temporary names and, where the system has them, unnamed files.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/pending_file.h"
#include "test_support.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

// A set, because a directory walk gives entries in no fixed order; hidden names are included, so a
// leftover temporary file shows up in every comparison made with it.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The length test comes first, so size() - 4 cannot wrap round for a short name.
bool IsHiddenTemporaryName(const std::string& name) {
  return name.size() > 23 && name[0] == '.' && name.find(".fenxtool-") != std::string::npos &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

const std::vector<uint8_t> kBytes = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

// Which way the file waits: the hidden name (every system) or unnamed (Linux).
class PendingFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { UseUnnamedPendingFiles(GetParam()); }
  // Sets true whatever the case ran with, so the choice does not carry over into later tests in
  // the same process.
  void TearDown() override { UseUnnamedPendingFiles(true); }
  // What a case may expect, as opposed to what it asked for: outside Linux the `true` runs must
  // still behave as the hidden-name ones.
  bool Unnamed() const {
#ifdef __linux__
    return GetParam();
#else
    return false;
#endif
  }

  std::unique_ptr<TPendingFile> Begin(const std::string& path) {
    std::string reason;
    std::unique_ptr<TPendingFile> file = BeginPendingFile(path, &reason);
    // EXPECT records the failure with its reason and carries on, since gtest's ASSERT cannot be
    // used in a function that returns a value. The null pointer therefore still reaches the
    // caller.
    EXPECT_NE(file, nullptr) << path << ": " << reason;
    return file;
  }

  test::TempDir dir;
};

TEST_P(PendingFileTest, TheFileTakesItsNameOnlyWhenCommitted) {
  // Each pass removes out.bin at its end, so the second starts with just the old file it writes
  // itself.
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
    if (replacing) test::WriteFileBytes(dir / "out.bin", {'o', 'l', 'd'});
    const std::set<std::string> before = Names(dir.path());
    std::unique_ptr<TPendingFile> file = Begin(dir / "out.bin");
    ASSERT_NE(file, nullptr);
    file->WriteBytes(kBytes);
    const std::set<std::string> writing = Names(dir.path());
    if (Unnamed()) {
      EXPECT_EQ(writing, before);
    } else {
      ASSERT_EQ(writing.size(), before.size() + 1);
      for (const std::string& name : writing) {
        // Together with the count above, this shows that the one extra entry is the temporary
        // name; for a new file, out.bin itself would fail here.
        EXPECT_TRUE(before.count(name) || IsHiddenTemporaryName(name)) << name;
      }
    }
    if (replacing) {
      EXPECT_EQ(test::ReadFileBytes(dir / "out.bin"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    std::string reason;
    ASSERT_TRUE(file->Commit(&reason)) << reason;
    EXPECT_EQ(test::ReadFileBytes(dir / "out.bin"), kBytes);
    // The exact set also proves that the temporary name went away with the commit.
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.bin"});
    fs::remove(dir / "out.bin");
  }
}

TEST_P(PendingFileTest, ADiscardedFileLeavesTheFolderAsItWas) {
  test::WriteFileBytes(dir / "kept.bin", {'o', 'l', 'd'});
  const std::set<std::string> before = Names(dir.path());
  // The first name has an old file under it and the second has none, so both replacing and
  // creating are given up.
  for (const char* name : {"kept.bin", "new.bin"}) {
    SCOPED_TRACE(name);
    {
      std::unique_ptr<TPendingFile> dropped = Begin(dir / name);
      dropped->WriteBytes(kBytes);
    }  // destroyed without Commit
    std::unique_ptr<TPendingFile> discarded = Begin(dir / name);
    discarded->WriteBytes(kBytes);
    discarded->Discard();
    std::string reason;
    EXPECT_FALSE(discarded->Commit(&reason));
    // Checked after both ways of giving up, destruction and Discard, so a leftover from either
    // would show.
    EXPECT_EQ(Names(dir.path()), before);
    EXPECT_EQ(test::ReadFileBytes(dir / "kept.bin"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

TEST_P(PendingFileTest, NamesUpToTheLimitAreWrittenAndLongerOnesRefusedAtTheStart) {
  for (const size_t length : {233, 240, 255}) {
    SCOPED_TRACE(length);
    // The length counts the extension: 255 is 251 letters plus the four of ".bin". At that length,
    // a temporary name holding the whole final name plus its own marks would no longer fit.
    const std::string name = std::string(length - 4, 'n') + ".bin";
    for (int round = 0; round < 2; ++round) {  // new, then replacing
      std::unique_ptr<TPendingFile> file = Begin(dir / name);
      ASSERT_NE(file, nullptr);
      file->WriteBytes(kBytes);
      std::string reason;
      EXPECT_TRUE(file->Commit(&reason)) << reason;
    }
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{name});
    fs::remove(dir / name);
  }
  std::string reason;
  // 252 letters and ".bin" make 256, one more than the longest name accepted above.
  EXPECT_EQ(BeginPendingFile(dir / (std::string(252, 'n') + ".bin"), &reason), nullptr);
  EXPECT_NE(reason.find("too long"), std::string::npos) << reason;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_P(PendingFileTest, AFolderThatCannotTakeAFileIsRefusedAtTheStart) {
  test::WriteFileBytes(dir / "afile", {1});
  // One parent folder does not exist, the other is an ordinary file; neither may be created or
  // changed by the attempt.
  for (const std::string& path : {dir / "missing/out.bin", dir / "afile/out.bin"}) {
    SCOPED_TRACE(path);
    std::string reason;
    EXPECT_EQ(BeginPendingFile(path, &reason), nullptr);
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"afile"});
}

#ifndef _WIN32

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a link would not be mistaken for its target. The result
  // includes the file type bits, which callers mask off with 07777.
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST_P(PendingFileTest, AReplacedFileKeepsItsModeAndANewOneHasTheUmasks) {
  // 0444 is among them because a file nobody may write can still be replaced: that needs write
  // permission on the folder, not on the file.
  for (const mode_t mode : {0600, 0640, 0755, 0444}) {
    SCOPED_TRACE(mode);
    test::WriteFileBytes(dir / "out.bin", {'o', 'l', 'd'});
    ASSERT_EQ(::chmod((dir / "out.bin").c_str(), mode), 0);
    std::unique_ptr<TPendingFile> file = Begin(dir / "out.bin");
    file->WriteBytes(kBytes);
    std::string reason;
    ASSERT_TRUE(file->Commit(&reason)) << reason;
    EXPECT_EQ(ModeOf(dir / "out.bin") & 07777, mode);
    EXPECT_EQ(test::ReadFileBytes(dir / "out.bin"), kBytes);
    fs::remove(dir / "out.bin");
  }
  const mode_t mask = ::umask(027);
  std::unique_ptr<TPendingFile> file = Begin(dir / "new.bin");
  file->WriteBytes(kBytes);
  std::string reason;
  // Kept in a variable so that the process-wide umask is put back before a failing ASSERT can
  // leave the test.
  const bool committed = file->Commit(&reason);
  ::umask(mask);
  ASSERT_TRUE(committed) << reason;
  // 0666 with the bits of 027 taken away gives 0640.
  EXPECT_EQ(ModeOf(dir / "new.bin") & 07777, 0640u);
}

TEST_P(PendingFileTest, ALinkUnderTheNameIsReplacedNotWrittenThrough) {
  test::TempDir elsewhere;
  test::WriteFileBytes(elsewhere / "theirs.bin", {'t', 'h', 'e', 'i', 'r', 's'});
  ASSERT_EQ(::chmod((elsewhere / "theirs.bin").c_str(), 0600), 0);
  fs::create_symlink(elsewhere / "theirs.bin", dir / "out.bin");
  std::unique_ptr<TPendingFile> file = Begin(dir / "out.bin");
  file->WriteBytes(kBytes);
  std::string reason;
  ASSERT_TRUE(file->Commit(&reason)) << reason;
  EXPECT_FALSE(fs::is_symlink(dir / "out.bin"));
  EXPECT_EQ(test::ReadFileBytes(dir / "out.bin"), kBytes);
  EXPECT_EQ(test::ReadFileBytes(elsewhere / "theirs.bin"), (std::vector<uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
  EXPECT_EQ(ModeOf(elsewhere / "theirs.bin") & 07777, 0600u);
}

// A child process writes a pending file and is ended by `signal_number` part way: what did it
// leave? Its exit status comes back in `status`.
std::set<std::string> LeftBySignal(const fs::path& folder, bool unnamed, int signal_number, int* status) {
  const pid_t child = ::fork();
  if (child == 0) {
    UseUnnamedPendingFiles(unnamed);
    std::unique_ptr<TPendingFile> file = BeginPendingFile((folder / "out.bin").string(), nullptr);
    // _exit ends the child on the spot; returning would let a second copy of the test run
    // continue. Code 90 means no file could be begun, 91 that the child outlived the signal.
    if (!file) ::_exit(90);
    file->WriteBytes(std::vector<uint8_t>(100000, 7));
    file->Flush();
    ::raise(signal_number);
    // Dropped by hand because _exit runs no destructors.
    file.reset();  // the signal did not end it: the file is dropped as any other
    ::_exit(91);
  }
  ::waitpid(child, status, 0);
  // Listed after waitpid, when the child can no longer change the folder.
  return Names(folder);
}

TEST_P(PendingFileTest, SignalsThatEndTheProcessLeaveNoFile) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    int status = 0;
    EXPECT_EQ(LeftBySignal(dir.path(), GetParam(), signal_number, &status), std::set<std::string>{});
    ASSERT_TRUE(WIFSIGNALED(status)) << status;  // ended by the signal itself, as without the handler
    EXPECT_EQ(WTERMSIG(status), signal_number);
  }
}

TEST_P(PendingFileTest, AnIgnoredSignalStaysIgnored) {
  struct sigaction ignore {}, previous {};
  // An ignored signal stays ignored across fork, so setting it in the parent is enough for the
  // child to begin that way.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &previous), 0);
  int status = 0;
  const std::set<std::string> left = LeftBySignal(dir.path(), GetParam(), SIGHUP, &status);
  ::sigaction(SIGHUP, &previous, nullptr);
  // Code 91 is reached only past the raise; a handler installed over SIG_IGN that ended the
  // process would show up as a death by signal instead.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 91) << status;
  EXPECT_EQ(left, std::set<std::string>{});  // the child's file was dropped on its way out
}

TEST_P(PendingFileTest, SigkillLeavesNothingWithUnnamedFilesAndARecognisableNameOtherwise) {
  int status = 0;
  // SIGKILL cannot be caught, so no handler gets to clean up. An unnamed file vanishes when its
  // last descriptor closes, while a hidden name stays behind.
  const std::set<std::string> left = LeftBySignal(dir.path(), GetParam(), SIGKILL, &status);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
#ifdef O_TMPFILE
  // Support for O_TMPFILE depends on the file system, so the test's own folder is asked; without
  // it, the hidden name is expected even in the unnamed run.
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  const bool has_unnamed = probe >= 0;
  if (probe >= 0) ::close(probe);
#else
  const bool has_unnamed = false;
#endif
  if (GetParam() && has_unnamed) {
    EXPECT_EQ(left, std::set<std::string>{});
  } else {
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(IsHiddenTemporaryName(*left.begin())) << *left.begin();
  }
}

TEST_P(PendingFileTest, AFileSizeLimitFailsTheWriteAndLeavesNoFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    UseUnnamedPendingFiles(GetParam());
    // Soft and hard limit alike, set in the child so that the test process keeps its own. The
    // 100000 bytes written below go far past 4096.
    struct rlimit limit {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::unique_ptr<TPendingFile> file = BeginPendingFile(dir / "out.bin", nullptr);
    if (!file) ::_exit(90);
    // The failure may surface as an exception or as a zero-free result from Flush; code 92 means
    // it did neither. Both paths go on to Commit, which must still refuse.
    try {
      file->WriteBytes(std::vector<uint8_t>(100000, 7));
      if (file->Flush() == 0) ::_exit(92);
    } catch (const TStreamError&) {
    }
    std::string reason;
    // Code 93 means a commit succeeded after a failed write, 94 that it failed without giving a
    // reason.
    if (file->Commit(&reason)) ::_exit(93);
    ::_exit(reason.empty() ? 94 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Passing the limit raises SIGXFSZ, which by default ends the process, so a normal exit also
  // shows that the limit arrived as an error.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The child left through _exit without destroying its file, so the folder must already have been
  // cleaned by the failure itself.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

#endif

INSTANTIATE_TEST_SUITE_P(Ways, PendingFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // These become part of the test names, where gtest accepts no spaces or
                           // punctuation.
                           return info.param ? "UnnamedWhereTheSystemHasThem" : "HiddenName";
                         });

}  // namespace
}  // namespace fenx

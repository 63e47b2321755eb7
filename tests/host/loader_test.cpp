#include "vq/loader.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const kFake = "libvqloader_in_process.so";

int answerSeven() { return 7; }
int answerEight() { return 8; }

using AnswerFn = int (*)();
using LoadFn = void* (*)(const char*, int*);

void* fn(AnswerFn f) { return reinterpret_cast<void*>(f); }

int callAnswer(void* library) {
    auto answer = reinterpret_cast<AnswerFn>(kqFindSymbolInLibrary(library, "vqLoaderFixtureAnswer"));
    return answer == nullptr ? -1 : answer();
}

// A fresh folder that is removed, with what it holds, at the end of the test.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vqloader_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Makes `folder` the current directory for the rest of the scope.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        vqhost::clearLoaderFaults();
        vqhost::resetLoaderCounters();
        vqhost::unregisterInProcessLibrary(kFake);
#ifdef VQLOADER_FIXTURE_NAME
        vqhost::unregisterInProcessLibrary(VQLOADER_FIXTURE_NAME);
#endif
    }
};

TEST_F(LoaderTest, InProcessLibraryAnswersItsOwnSymbols) {
    vqhost::registerInProcessLibrary(kFake, {{"answer", fn(answerSeven)}});

    int status = -1;
    void* library = kqLoadLibrary(kFake, &status);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(status, kqLoadOk);
    EXPECT_EQ(kqLoadLibrary(kFake, nullptr), library);

    auto answer = reinterpret_cast<AnswerFn>(kqFindSymbolInLibrary(library, "answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 7);
    EXPECT_EQ(kqFindSymbolInLibrary(library, "createSomethingElse"), nullptr);
}

TEST_F(LoaderTest, ReRegisteringKeepsTheHandleAndWithdrawingEmptiesIt) {
    vqhost::registerInProcessLibrary(kFake, {{"answer", fn(answerSeven)}});
    void* library = kqLoadLibrary(kFake, nullptr);
    ASSERT_NE(library, nullptr);

    vqhost::registerInProcessLibrary(kFake, {{"other", fn(answerEight)}});
    EXPECT_EQ(kqLoadLibrary(kFake, nullptr), library);
    EXPECT_EQ(kqFindSymbolInLibrary(library, "answer"), nullptr);
    EXPECT_EQ(kqFindSymbolInLibrary(library, "other"), fn(answerEight));

    vqhost::unregisterInProcessLibrary(kFake);
    int status = -1;
    EXPECT_EQ(kqLoadLibrary(kFake, &status), nullptr);
    EXPECT_EQ(status, kqLoadNotFound);
    // The old handle is still safe to ask, and knows nothing any more.
    EXPECT_EQ(kqFindSymbolInLibrary(library, "other"), nullptr);
}

TEST_F(LoaderTest, FailedLoadsAreCountedAndSucceedOnceTheFaultIsLifted) {
    vqhost::registerInProcessLibrary(kFake, {{"answer", fn(answerSeven)}});
    vqhost::failLibraryLoad(kFake, true);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        int status = -1;
        EXPECT_EQ(kqLoadLibrary(kFake, &status), nullptr);
        EXPECT_EQ(status, kqLoadFailed);
        EXPECT_FALSE(vqhost::lastLoaderError().empty());
        EXPECT_EQ(vqhost::libraryLoadAttempts(kFake), attempt);
    }

    vqhost::failLibraryLoad(kFake, false);
    EXPECT_NE(kqLoadLibrary(kFake, nullptr), nullptr);
    EXPECT_TRUE(vqhost::lastLoaderError().empty());
    EXPECT_EQ(vqhost::libraryLoadAttempts(kFake), 3);
    EXPECT_EQ(vqhost::libraryLoadAttempts("libsomething_else.so"), 0);

    vqhost::resetLoaderCounters();
    EXPECT_EQ(vqhost::libraryLoadAttempts(kFake), 0);
}

TEST_F(LoaderTest, FailedSymbolIsMissingInEveryLibraryUntilCleared) {
    vqhost::registerInProcessLibrary(kFake, {{"answer", fn(answerSeven)}, {"other", fn(answerEight)}});
    void* library = kqLoadLibrary(kFake, nullptr);
    ASSERT_NE(library, nullptr);

    vqhost::failSymbolLookup("answer", true);
    EXPECT_EQ(kqFindSymbolInLibrary(library, "answer"), nullptr);
    EXPECT_EQ(kqFindSymbolInLibrary(library, "other"), fn(answerEight));

    vqhost::clearLoaderFaults();
    EXPECT_EQ(kqFindSymbolInLibrary(library, "answer"), fn(answerSeven));
}

TEST_F(LoaderTest, BadArgumentsAnswerNull) {
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        int status = -1;
        EXPECT_EQ(kqLoadLibrary(name, &status), nullptr);
        EXPECT_EQ(status, kqLoadBadName);
    }

    vqhost::registerInProcessLibrary(kFake, {{"answer", fn(answerSeven)}});
    void* library = kqLoadLibrary(kFake, nullptr);
    int notALibrary = 0;
    EXPECT_EQ(kqFindSymbolInLibrary(nullptr, "answer"), nullptr);
    EXPECT_EQ(kqFindSymbolInLibrary(library, nullptr), nullptr);
    EXPECT_EQ(kqFindSymbolInLibrary(&notALibrary, "answer"), nullptr);
}

// The tests below open files that tests/host/loader_fixture builds.
#ifdef VQLOADER_CALLER_FILE
#define REQUIRE_FIXTURES()
#else
#define VQLOADER_FIXTURE_NAME "libvqloader_fixture.so"
#define VQLOADER_CALLER_FILE "/nonexistent/libvqloader_caller.so"
#define REQUIRE_FIXTURES() GTEST_SKIP() << "the loader fixtures are not part of this build"
#endif

fs::path executableFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

TEST_F(LoaderTest, BareNameResolvesBesideTheCallingExecutable) {
    REQUIRE_FIXTURES();
    int status = -1;
    void* library = kqLoadLibrary(VQLOADER_FIXTURE_NAME, &status);
    ASSERT_NE(library, nullptr) << vqhost::lastLoaderError();
    EXPECT_EQ(status, kqLoadOk);
    EXPECT_EQ(callAnswer(library), 42);
    EXPECT_EQ(kqLoadLibrary(VQLOADER_FIXTURE_NAME, nullptr), library);

    vqhost::failSymbolLookup("vqLoaderFixtureAnswer", true);
    EXPECT_EQ(kqFindSymbolInLibrary(library, "vqLoaderFixtureAnswer"), nullptr);
    vqhost::failLibraryLoad(VQLOADER_FIXTURE_NAME, true);
    EXPECT_EQ(kqLoadLibrary(VQLOADER_FIXTURE_NAME, nullptr), nullptr);
}

TEST_F(LoaderTest, BareNameResolvesBesideTheCallingLibraryNotTheExecutable) {
    REQUIRE_FIXTURES();
    void* callerLibrary = kqLoadLibrary(VQLOADER_CALLER_FILE, nullptr);
    ASSERT_NE(callerLibrary, nullptr) << vqhost::lastLoaderError();
    auto loadFromLibrary =
        reinterpret_cast<LoadFn>(kqFindSymbolInLibrary(callerLibrary, "vqLoaderFixtureLoad"));
    ASSERT_NE(loadFromLibrary, nullptr);
    const std::string callerName = fs::path(VQLOADER_CALLER_FILE).filename().string();
    ASSERT_NE(fs::path(VQLOADER_CALLER_FILE).parent_path(), executableFolder());

    int status = -1;
    EXPECT_EQ(loadFromLibrary(callerName.c_str(), &status), callerLibrary);
    EXPECT_EQ(status, kqLoadOk);
    EXPECT_EQ(loadFromLibrary(VQLOADER_FIXTURE_NAME, &status), nullptr);
    EXPECT_EQ(status, kqLoadNotFound);
    EXPECT_EQ(kqLoadLibrary(callerName.c_str(), &status), nullptr);
    EXPECT_EQ(status, kqLoadNotFound);
}

TEST_F(LoaderTest, BareNameFallsBackToTheHostLibraryFolder) {
    REQUIRE_FIXTURES();
    Dl_info host{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&kqLoadLibrary), &host), 0);
    const fs::path hostFolder = fs::path(host.dli_fname).parent_path();
    ASSERT_NE(hostFolder, executableFolder());
    const std::string copyName = "libvqloader_host_copy_" + std::to_string(getpid()) + ".so";
    const fs::path copy = hostFolder / copyName;
    std::error_code error;
    fs::copy_file(executableFolder() / VQLOADER_FIXTURE_NAME, copy, error);
    if (error) {
        GTEST_SKIP() << "cannot write beside the host library: " << error.message();
    }
    struct RemoveCopy {
        fs::path path;
        ~RemoveCopy() { fs::remove(path); }
    } removeCopy{copy};

    int status = -1;
    void* library = kqLoadLibrary(copyName.c_str(), &status);
    ASSERT_NE(library, nullptr) << vqhost::lastLoaderError();
    EXPECT_EQ(status, kqLoadOk);
    EXPECT_EQ(callAnswer(library), 42);
}

TEST_F(LoaderTest, CurrentDirectoryIsSearchedOnlyForAPath) {
    REQUIRE_FIXTURES();
    TempFolder folder;
    const char* const copyName = "libvqloader_cwd_copy.so";
    fs::copy_file(executableFolder() / VQLOADER_FIXTURE_NAME, folder.path() / copyName);
    CurrentDirectory inFolder(folder.path());

    int status = -1;
    EXPECT_EQ(kqLoadLibrary(copyName, &status), nullptr);
    EXPECT_EQ(status, kqLoadNotFound);

    const std::string relativePath = std::string("./") + copyName;
    void* library = kqLoadLibrary(relativePath.c_str(), &status);
    ASSERT_NE(library, nullptr) << vqhost::lastLoaderError();
    EXPECT_EQ(status, kqLoadOk);
    EXPECT_EQ(callAnswer(library), 42);
}

TEST_F(LoaderTest, PathsThatCannotBeLoadedReportWhy) {
    TempFolder folder;
    const fs::path junk = folder.path() / "libjunk.so";
    std::ofstream(junk) << "not a shared object";

    struct Case {
        fs::path path;
        int status;
    };
    for (const Case& c : {Case{folder.path() / "libabsent.so", kqLoadNotFound}, Case{junk, kqLoadFailed}}) {
        int status = -1;
        EXPECT_EQ(kqLoadLibrary(c.path.c_str(), &status), nullptr) << c.path;
        EXPECT_EQ(status, c.status) << c.path;
        EXPECT_NE(vqhost::lastLoaderError().find(c.path.filename().string()), std::string::npos)
            << vqhost::lastLoaderError();
    }
}

TEST_F(LoaderTest, InProcessLibraryShadowsTheFileOnDisk) {
    REQUIRE_FIXTURES();
    void* onDisk = kqLoadLibrary(VQLOADER_FIXTURE_NAME, nullptr);
    ASSERT_NE(onDisk, nullptr) << vqhost::lastLoaderError();

    vqhost::registerInProcessLibrary(VQLOADER_FIXTURE_NAME, {{"vqLoaderFixtureAnswer", fn(answerSeven)}});
    void* inProcess = kqLoadLibrary(VQLOADER_FIXTURE_NAME, nullptr);
    EXPECT_NE(inProcess, onDisk);
    EXPECT_EQ(callAnswer(inProcess), 7);
    EXPECT_EQ(callAnswer(onDisk), 42);

    vqhost::unregisterInProcessLibrary(VQLOADER_FIXTURE_NAME);
    EXPECT_EQ(kqLoadLibrary(VQLOADER_FIXTURE_NAME, nullptr), onDisk);
}

}  // namespace

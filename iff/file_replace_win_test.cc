// Replacing a file on Windows: one rename over the old file, so that its
// name never stands empty, not even for a save killed at that moment; and
// what the old file had that a new one lacks is carried over.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>

#include "iff/file_io.h"
#include "iff/test_fixtures.h"

namespace {

const Bytes kFirst(3000, 0x41), kSecond(5000, 0x42);

std::wstring Wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

TEST(WindowsReplace, TheNameNeverStandsEmptyDuringASave) {
  TempDir dir;
  const std::string target = dir.File("ship.iff");
  ASSERT_TRUE(WriteFileBytes(target, kFirst));
  const std::wstring wide = Wide(target);
  std::atomic<bool> saving{true};
  std::atomic<int> missing{0}, looks{0};
  std::thread watcher([&] {
    while (saving) {
      if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) ++missing;
      ++looks;
    }
  });
  for (int round = 0; round < 300; ++round) {
    const Bytes& bytes = round % 2 ? kFirst : kSecond;
    EXPECT_TRUE(WriteWholeFile(target, bytes.data(), bytes.size()));
  }
  saving = false;
  watcher.join();
  EXPECT_GT(looks.load(), 300);
  EXPECT_EQ(missing.load(), 0) << "of " << looks.load() << " looks";
  EXPECT_EQ(ReadFileBytes(target), kFirst) << "the last save's";
}

// The saving program beside this one, killed at random moments of its
// saves: the name always holds one content whole.
TEST(WindowsReplace, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::filesystem::path helper =
      std::filesystem::path(std::wstring(self, length)).parent_path() / L"iff_save_loop.exe";
  ASSERT_TRUE(std::filesystem::exists(helper)) << helper.string();
  TempDir dir;
  const std::string target = dir.File("ship.iff");
  std::mt19937 random(4321);
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(WriteFileBytes(target, kFirst));
    std::wstring command = L"\"" + helper.wstring() + L"\" \"" + Wide(target) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    Sleep(DWORD(20 + random() % 80));
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 9u) << "the saves stopped before the kill";
    const Bytes now = ReadFileBytes(target);
    EXPECT_TRUE(now == kFirst || now == kSecond) << "a killed save left " << now.size() << " bytes";
  }
}

// What ReplaceFileW kept: attributes (a hidden file stays hidden) and the
// creation time, where the file system keeps one (Wine on Linux keeps none).
TEST(WindowsReplace, AttributesAndCreationTimeAreKept) {
  TempDir dir;
  const std::string target = dir.File("ship.iff");
  ASSERT_TRUE(WriteFileBytes(target, kFirst));
  const std::wstring wide = Wide(target);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  FILETIME created{};
  {
    HANDLE file = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A day after the epoch of FILETIME: no new file has it by chance.
    created.dwLowDateTime = 0x2A69C000;
    created.dwHighDateTime = 0xC9;
    EXPECT_TRUE(SetFileTime(file, &created, nullptr, nullptr));
    CloseHandle(file);
  }
  WIN32_FILE_ATTRIBUTE_DATA before{};
  ASSERT_TRUE(GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &before));
  const bool keepsCreationTimes = before.ftCreationTime.dwHighDateTime == created.dwHighDateTime &&
                                  before.ftCreationTime.dwLowDateTime == created.dwLowDateTime;
  ASSERT_TRUE(WriteWholeFile(target, kSecond.data(), kSecond.size()));
  EXPECT_EQ(ReadFileBytes(target), kSecond);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data));
  if (keepsCreationTimes) {
    EXPECT_EQ(data.ftCreationTime.dwHighDateTime, created.dwHighDateTime);
    EXPECT_EQ(data.ftCreationTime.dwLowDateTime, created.dwLowDateTime);
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"ship.iff"});
}

}  // namespace

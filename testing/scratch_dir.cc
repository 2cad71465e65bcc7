#include "testing/scratch_dir.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

namespace test_support {

ScratchDir::ScratchDir() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return;
  // The clock joins the random device in case the latter is deterministic
  // on some platform; create_directory refuses a name already taken.
  std::random_device device;
  std::mt19937_64 random(
      (std::uint64_t(device()) << 32) ^ device() ^
      std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "hardpoint-test-" << std::hex << random();
    const std::filesystem::path candidate = base / name.str();
    if (std::filesystem::create_directory(candidate, error)) {
      path = candidate;
      return;
    }
  }
}

ScratchDir::~ScratchDir() {
  if (path.empty()) return;
  std::error_code error;
  // Tests make folders read-only; open them up again so they can be removed.
  const auto open = [&error](const std::filesystem::path& folder) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  };
  open(path);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
    if (entry.is_directory(error)) open(entry.path());
  std::filesystem::remove_all(path, error);
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

std::filesystem::file_time_type AnHourAgoInWholeSeconds() {
  return std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
         std::chrono::hours(1);
}

bool RewriteInPlaceAtTime(const std::filesystem::path& path, std::string_view bytes,
                          std::filesystem::file_time_type time) {
  // The file system's clock moves in the kernel's ticks (a few milliseconds):
  // a change within the tick of the file's last one would keep its change
  // time. A file beside it shows when the next tick has come.
  std::filesystem::path probe = path;
  probe += ".clock";
  std::error_code error;
  if (!WriteFile(probe, "")) return false;
  const auto start = std::filesystem::last_write_time(probe, error);
  for (int tries = 0; !error && tries < 2000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!WriteFile(probe, "x")) return false;
    if (std::filesystem::last_write_time(probe, error) != start) break;
  }
  if (error) return false;
  std::filesystem::remove(probe, error);
  if (!WriteFile(path, bytes)) return false;
  std::filesystem::last_write_time(path, time, error);
  return !error;
}

}  // namespace test_support

// A comma-decimal locale for tests of text that must not follow the locale.
#pragma once

#include <locale>
#include <string>

namespace test_support {

// For its lifetime the process's C locale is a German one, where printf
// writes "0,5"; the C++ global locale too where the standard library can
// make one by name (glibc, not mingw). Both are restored afterwards.
class GermanLocale {
 public:
  GermanLocale();
  ~GermanLocale();
  GermanLocale(const GermanLocale&) = delete;
  GermanLocale& operator=(const GermanLocale&) = delete;

  // The C locale's name; empty when the system has no German locale.
  const std::string& Name() const { return name; }
  // Whether streams made now write "0,5" as well.
  bool StreamsToo() const { return streamsToo; }

 private:
  std::string savedC;
  std::locale savedGlobal;
  std::string name;
  bool streamsToo = false;
};

}  // namespace test_support

// For GoogleTest tests: ends the test when german has no locale. Windows may
// have none and the test is skipped there; elsewhere build.sh generates one,
// so its absence is a failure, not a silent skip.
#ifdef _WIN32
#define REQUIRE_GERMAN_LOCALE(german) \
  if (!(german).Name().empty()) {     \
  } else                              \
    GTEST_SKIP() << "no German locale"
#else
#define REQUIRE_GERMAN_LOCALE(german) \
  if (!(german).Name().empty()) {     \
  } else                              \
    FAIL() << "the de_DE.UTF-8 locale is missing (build.sh generates it)"
#endif

#include "testing/german_locale.h"

#include <clocale>
#include <stdexcept>

namespace test_support {

GermanLocale::GermanLocale() : savedC(std::setlocale(LC_ALL, nullptr)) {
  for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "de-DE"}) {
    try {
      // Sets the C locale as well, as a named global locale does.
      std::locale::global(std::locale(candidate));
      name = candidate;
      streamsToo = true;
      return;
    } catch (const std::runtime_error&) {
      // No such C++ locale here; the C library may still know the name.
    }
    if (std::setlocale(LC_ALL, candidate)) {
      name = candidate;
      return;
    }
  }
}

GermanLocale::~GermanLocale() {
  std::locale::global(savedGlobal);
  std::setlocale(LC_ALL, savedC.c_str());
}

}  // namespace test_support

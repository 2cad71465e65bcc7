#include "hardpoints/name_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

// IsNameText tests by ranges; every code unit agrees with the set itself.
TEST(NameText, AcceptsExactlyTheNameCharacters) {
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    const std::u16string text = {u'a', char16_t(c), u'Z'};
    EXPECT_EQ(IsNameText(text), kNameCharacters.find(char16_t(c)) != std::u16string_view::npos)
        << std::uint32_t(c);
  }
  EXPECT_TRUE(IsNameText(u""));
}

// Characters come first: a name that may not be written at all is refused for
// that whether or not it is taken.
TEST(NameText, NewNameProblemChecksCharactersBeforeTaken) {
  struct Case {
    std::u16string_view name;
    bool taken;
    NameProblem problem;
  };
  const Case cases[] = {
      {u"gun_1", false, NameProblem::None},
      {u"gun_1", true, NameProblem::Taken},
      {u"", false, NameProblem::None},
      {u"", true, NameProblem::Taken},
      {u"gun 1", false, NameProblem::Characters},
      {u"gun 1", true, NameProblem::Characters},
      {u"g\u00e9", false, NameProblem::Characters},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewNameProblem(c.name, c.taken), c.problem) << "case " << (&c - cases);
  }
}

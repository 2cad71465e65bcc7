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
// that whether or not it is taken. The editor's field is not checked for
// characters: what it holds passed its filter or came from the file.
TEST(NameText, NewNameStatusChecksCharactersBeforeTaken) {
  struct Case {
    std::u16string_view name;
    bool taken;
    NameSource source;
    Cause cause;
  };
  constexpr NameSource kGiven = NameSource::Given, kField = NameSource::EditorField;
  const Case cases[] = {
      {u"gun_1", false, kGiven, Cause::Success},   {u"gun_1", true, kGiven, Cause::NameTaken},
      {u"", false, kGiven, Cause::Success},        {u"", true, kGiven, Cause::NameTaken},
      {u"gun 1", false, kGiven, Cause::BadName},   {u"gun 1", true, kGiven, Cause::BadName},
      {u"g\u00e9", false, kGiven, Cause::BadName}, {u"gun 1", false, kField, Cause::Success},
      {u"gun 1", true, kField, Cause::NameTaken},  {u"gun_1", true, kField, Cause::NameTaken},
  };
  for (const Case& c : cases) {
    const Status status = NewNameStatus(c.name, c.taken, c.source);
    EXPECT_EQ(status.Why(), c.cause) << "case " << (&c - cases);
    EXPECT_EQ(bool(status), c.cause == Cause::Success) << "case " << (&c - cases);
  }
}

// The words both clients show.
TEST(NameText, Messages) {
  EXPECT_EQ(AlreadyExistsMessage(u"gun_1"), u"Hardpoint 'gun_1' already exists");
  EXPECT_EQ(NameCharactersMessage("'a b'"),
            "name 'a b' may hold only letters A-Z and a-z, digits, '_', '-' and '#'");
}

// A refused name reads the same in both clients, whichever rule refused it:
// the shown name for a taken one, the quoted one for its characters, and
// any other failure in its own words.
TEST(NameText, RefusedNameMessageByCause) {
  const struct {
    const char* what;
    Status why;
    const char* message;
  } cases[] = {
      {"taken", Status(Cause::NameTaken), "Hardpoint 'gun\xc3\xa9' already exists"},
      {"characters", Status(Cause::BadName),
       "name 'gun\xc3\xa9!' may hold only letters A-Z and a-z, digits, '_', '-' and '#'"},
      {"another cause", Status(Cause::InvalidArgument), "Invalid argument"},
      {"a caller's words", Failure{"no such hardpoint", Cause::InvalidArgument},
       "no such hardpoint"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RefusedNameMessage(c.why, "gun\xc3\xa9", "'gun\xc3\xa9!'"), c.message);
  }
}

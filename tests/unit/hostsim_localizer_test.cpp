/*
 * Checks that the localizer looks texts up by the path before the first equals sign and falls back
 * to the wording after it, and that ASCII widens byte by byte.
 */
#include "host/tessel.h"
#include "hostsim/hostsim_control.h"

#include <gtest/gtest.h>

namespace {

using tessel::config::Localizer;

TEST(HostsimLocalizer, AnswersTheDefaultWordingUnlessATextIsSetForThePath) {
  Localizer* localizer = Localizer::Get();
  ASSERT_EQ(localizer, Localizer::Get());
  EXPECT_EQ(localizer->LocalizeString("$$$/A/B=Default = wording"), u"Default = wording");
  EXPECT_EQ(localizer->LocalizeString("$$$/A/B="), u"");
  EXPECT_EQ(localizer->LocalizeString("no-default"), u"no-default");
  EXPECT_EQ(localizer->LocalizeString(nullptr), u"");

  // The text is given as UTF-8: the bytes C3 BC become the single unit U+00FC.
  hostsim_set_localized_text("$$$/A/B", "Wort \xC3\xBC");
  EXPECT_EQ(localizer->LocalizeString("$$$/A/B=Default"), u"Wort \u00FC");
  EXPECT_EQ(localizer->LocalizeString("$$$/A/Bc=Other"), u"Other") << "whole paths only";
  hostsim_set_localized_text("$$$/A/B", nullptr);
  EXPECT_EQ(localizer->LocalizeString("$$$/A/B=Default"), u"Default");
}

TEST(HostsimLocalizer, AsciiToUtf16WidensAsciiAndMarksOtherBytes) {
  EXPECT_EQ(tessel::utility::AsciiToUTF16("TEXT"), u"TEXT");
  // The two bytes are not decoded together, so each gives its own U+FFFD.
  EXPECT_EQ(tessel::utility::AsciiToUTF16("a\xC3\xA9"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(tessel::utility::AsciiToUTF16(""), u"");
  EXPECT_EQ(tessel::utility::AsciiToUTF16(nullptr), u"");
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "TempStreams.h"
#include "app/cli/TerminalView.h"
#include "platform/Cp1251.h"

namespace {

using platform::Cp;

// The second button is mbNo, so choosing caption number 2 yields mrNo.
const std::vector<TMsgDlgBtn> kReasonButtons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo,
                                                TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};

TEST(TerminalView, BoxesGoToTheirStreamsAsUtf8Lines) {
  Streams s;
  TTerminalView view({}, s.out.get(), s.err.get(), s.in.get());
  view.ShowError(Cp("Грешка") + "\r" + Cp("Няма хартия"));
  // Both "\r\n" and a lone "\r" become line breaks, and a final newline is added.
  view.ShowInfo("a\r\nb\rc");
  EXPECT_EQ(Streams::Contents(s.err.get()), "Грешка\nНяма хартия\n");
  EXPECT_EQ(Streams::Contents(s.out.get()), "a\nb\nc\n");
}

TEST(TerminalView, QuestionsWithoutAnAnswerAreDeclinedWhenNotInteractive) {
  Streams s;
  TTerminalView view({}, s.out.get(), s.err.get(), s.in.get());
  std::string text = "keep";
  EXPECT_EQ(view.ConfirmYesNo("?"), mrNo);
  EXPECT_FALSE(view.InputQuery("c", "p", text));
  EXPECT_EQ(text, "keep");
  // With no Choice given and no terminal to ask, the dialog answers mrCancel.
  EXPECT_EQ(view.MessageDlgWithCaptions("m", TMsgDlgType::mtConfirmation, kReasonButtons, {}),
            mrCancel);
  EXPECT_EQ(Streams::Contents(s.out.get()), "");  // nothing was asked
}

TEST(TerminalView, GivenAnswersAreUsed) {
  Streams s;
  TTerminalView::TAnswers answers;
  answers.YesToAll = true;
  answers.Choice = mrNo;
  answers.InputText = "77";
  TTerminalView view(answers, s.out.get(), s.err.get(), s.in.get());
  std::string text;
  EXPECT_EQ(view.ConfirmYesNo("?"), mrYes);
  EXPECT_TRUE(view.InputQuery("c", "p", text));
  EXPECT_EQ(text, "77");
  EXPECT_EQ(view.MessageDlgWithCaptions("m", TMsgDlgType::mtConfirmation, kReasonButtons, {}),
            mrNo);
}

TEST(TerminalView, AsksOnTheTerminalWhenInteractive) {
  Streams s;
  // "2" picks the second caption, "да" confirms, and "  555 " is trimmed to "555".
  s.Input("2\nда\n  555 \n");
  TTerminalView::TAnswers answers;
  answers.Interactive = true;
  TTerminalView view(answers, s.out.get(), s.err.get(), s.in.get());
  EXPECT_EQ(view.MessageDlgWithCaptions("m", TMsgDlgType::mtConfirmation, kReasonButtons,
                                        {Cp("Опер.грешка"), Cp("Връщане")}),
            mrNo);
  EXPECT_EQ(view.ConfirmYesNo("?"), mrYes);
  std::string text;
  EXPECT_TRUE(view.InputQuery("c", "p", text));
  EXPECT_EQ(text, "555");
  // The input has ended: the next question counts as declined.
  EXPECT_EQ(view.ConfirmYesNo("?"), mrNo);
  // The captions are listed numbered on the output, converted to UTF-8.
  EXPECT_NE(Streams::Contents(s.out.get()).find("2) Връщане"), std::string::npos);
}

}  // namespace

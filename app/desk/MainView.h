#pragma once

#include <optional>
#include <string>
#include <vector>

#include "refund/HistoryList.h"
#include "refund/RefundPreview.h"

// Results of the modal boxes, with the numbers of the usual message-dialog codes.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// The result a dialog gives when the button of this kind is pressed.
inline int ModalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case TMsgDlgBtn::mbYes:
      return mrYes;
    case TMsgDlgBtn::mbNo:
      return mrNo;
    case TMsgDlgBtn::mbOK:
      return mrOk;
    case TMsgDlgBtn::mbCancel:
      return mrCancel;
  }
  return mrCancel;
}

// How the choice dialog shows its buttons beyond their captions: the ones shown but not
// pressable (what the run would refuse anyway), and the one with the first focus (and Enter);
// none: the dialog's own default.
struct TChoiceButtons {
  std::vector<TMsgDlgBtn> Disabled;
  std::optional<TMsgDlgBtn> Focus;
};

// What TMainForm needs of its window: the controls it reads and sets and the modal boxes it
// asks. TMainForm holds no widget; the Qt window and the command-line front end each implement
// this interface.
//
// All texts are cp1251, as everywhere in the core; "\r" (one carriage return) separates the
// lines of a message box. The view converts at its border.
//
// Threads: the Qt view is driven from one worker thread (one operator action at a time) so that
// the main thread stays free to paint. The Qt implementation carries each call over to the Qt main
// thread and waits there for it to finish (for the modal boxes, until the operator has answered)
// before returning; a call made on the main thread itself runs directly. TMainForm never calls the
// view from two threads at once. The terminal view runs everything on the calling thread.
class TMainView {
 public:
  virtual ~TMainView() = default;

  // eRecieptNo: the receipt-number field, as typed (untrimmed), and the input focus to it.
  virtual std::string RecieptNoText() = 0;
  virtual void SetRecieptNoText(const std::string& text) = 0;
  // The focus to the field with its text selected, so that what is typed next replaces it.
  virtual void FocusRecieptNo() = 0;

  // MemoReciept: the receipt pane, shown verbatim (line breaks CR LF, LF or CR).
  virtual void SetMemoReciept(const std::string& text) = 0;

  // The refund plan of the receipt held, shown under it (empty: none); see RefundPlanText.
  virtual void SetPlanText(const std::string& text) = 0;

  // The refund preview beside the receipt: what the refund of the receipt held will print and pay
  // back, or why it cannot be refunded (an empty preview: none).
  virtual void SetPreview(const TRefundPreview& preview) = 0;

  // OKbtn: the refund button "&Сторниране".
  virtual void SetRefundEnabled(bool enabled) = 0;

  // PortCombo: the port list, its selection (-1: nothing selected) and the selected text.
  virtual void SetPortItems(const std::vector<std::string>& items) = 0;
  virtual void SetPortIndex(int index) = 0;
  virtual std::string PortComboText() = 0;

  // sBar: status panels numbered 1 to 3.
  virtual void SetStatusPanel(int panel, const std::string& text) = 0;

  // Modal error box (error icon, OK button); the text is complete, "Грешка" + "\r" + the
  // operator text.
  virtual void ShowError(const std::string& text) = 0;
  // Modal information box (OK button).
  virtual void ShowInfo(const std::string& text) = 0;
  // Modal confirmation with the buttons Yes and No: mrYes, mrNo, or mrCancel when the box was
  // closed without either.
  virtual TModalResult ConfirmYesNo(const std::string& text) = 0;
  // The same box with No as its default answer (Enter, the first focus), for a question whose
  // Yes does something the operator must mean, such as refunding a receipt a second time. Never
  // answered by a blanket "yes to everything".
  virtual TModalResult ConfirmYesNoDefaultNo(const std::string& text) = 0;
  // A Yes/No question the operator must read before answering, so No has the first focus where
  // there is a focus, but no repeat of anything: a "yes" given in advance (--yes) answers it.
  // Views without focus ask it as ConfirmYesNo.
  virtual TModalResult ConfirmYesNoFocusNo(const std::string& text) { return ConfirmYesNo(text); }
  // One-line input box: caption, prompt and the field's first text in `value`. True with the
  // text typed in `value` on OK; false on cancel (value unchanged).
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
  // The choice dialog: one push button per entry of `buttons`, in the order Yes, No, OK, Cancel,
  // the k-th one captioned with captions[k] (its standard caption when that is missing or blank).
  // Returns the pressed button's code (mrYes 6, mrNo 7, mrOk 1, mrCancel 2); Escape and the close
  // box give mrCancel when Cancel is offered. `look` names buttons shown disabled and the one
  // with the first focus.
  virtual int MessageDlgWithCaptions(const std::string& message, TMsgDlgType type,
                                     const std::vector<TMsgDlgBtn>& buttons,
                                     const std::vector<std::string>& captions,
                                     const TChoiceButtons& look = {}) = 0;

  // The register's list of refunds; returns the receipt number of the row the operator chose to
  // search again, 0 when none was chosen.
  virtual int ShowRefundHistory(const THistoryList& list) = 0;

  // The wait window. An empty text shows the default "Моля, изчакайте...". HideWait without a
  // wait window shown does nothing.
  virtual void ShowWait(const std::string& text) = 0;
  virtual void HideWait() = 0;

  // The window-state store: restore placement, splitter, pane width and the last receipt number
  // from section "OTHER" of this INI file at the first show and save them when the window is
  // destroyed. Views without a window keep nothing.
  virtual void AttachWindowState(const std::string& iniPath) { (void)iniPath; }
};

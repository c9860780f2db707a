#pragma once

#include <QMainWindow>
#include <functional>

#include "app/window/RecieptNoEdit.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TPreviewPane;

// The main window's widgets: every control with its caption, kind and state at start. It holds
// no behaviour of the workstation; the view wires the controls to TMainForm.
class TStornoWindow : public QMainWindow {
 public:
  explicit TStornoWindow(QWidget* parent = nullptr);

  TRecieptNoEdit* eRecieptNo = nullptr;
  QPushButton* btnSearch = nullptr;
  QComboBox* PortCombo = nullptr;
  QPushButton* btnTestPrn = nullptr;
  QPlainTextEdit* MemoReciept = nullptr;
  QSplitter* Splitter1 = nullptr;
  TPreviewPane* Preview = nullptr;  // the right-hand pane
  QPushButton* OKbtn = nullptr;
  QPushButton* Cancelbtn = nullptr;
  QAction* HistoryItem = nullptr;  // menu "&Файл", the register's list (F9)
  // Menu "&Файл", "Повторно сторниране..." (Ctrl+Shift+R): the only way in the window to refund
  // a receipt used up by its refunds again; enabled while such a receipt is held.
  QAction* RepeatItem = nullptr;
  QAction* CloseItem = nullptr;   // menu "&Файл", item "Затвори"
  QAction* GoToNumber = nullptr;  // F2 and Ctrl+L: the focus to the receipt number
  QLabel* StatusPanels[3] = {};   // sBar, panels 1 to 3
  QLabel* StatusNote = nullptr;   // a short note on the operator's last input

  // Whether the operator can use the window (off while an action runs).
  void SetInputEnabled(bool enabled);
  // Whether the receipt held can only be refunded again (the repeat command).
  void SetRepeatAllowed(bool allowed);
  bool InputEnabled() const;
  // The smallest size that shows every control without scrolling.
  QSize UsableMinimum() const;
  // The minimum size follows the screen's free area: the usable minimum where the screen has the
  // room, the whole area where it has not (the controls then scroll); the size stays inside it.
  void FitToScreen();
  QRect AvailableArea() const;

  // The first show, before the window is painted.
  std::function<void()> OnFirstShow;
  // Any attempt to close: true lets the window close.
  std::function<bool()> OnCloseQuery;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildTopPanel();
  QWidget* BuildReceiptArea();
  QWidget* BuildButtonRow();
  void BuildMenu();
  void BuildShortcuts();
  void BuildStatusBar();

  QWidget* central_ = nullptr;
  bool firstShow_ = true;
  bool repeatAllowed_ = false;
  bool screenWatched_ = false;
};

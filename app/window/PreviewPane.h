#pragma once

#include <QWidget>

#include "refund/RefundPreview.h"

class QLabel;
class QTableWidget;
class TArticleTable;

// The right-hand pane: the refund preview as TMainForm computed it, shown as it stands, with the
// receipt's articles to tick and their quantities to lower. Every text is in a standard widget
// with an accessible name, so a screen reader reads it too.
class TPreviewPane : public QWidget {
 public:
  explicit TPreviewPane(QWidget* parent);

  void Show(const TRefundPreview& preview);

  QLabel* Title = nullptr;
  QTableWidget* Lines = nullptr;
  QLabel* Total = nullptr;
  QLabel* PayBack = nullptr;
  QLabel* Leva = nullptr;
  QLabel* Customer = nullptr;
  QLabel* Refusal = nullptr;
  QLabel* Notice = nullptr;
  QLabel* Payments = nullptr;         // payments not in cash, paid back in cash
  QLabel* Earlier = nullptr;          // the receipt's earlier refunds and their total
  QLabel* ChoiceHint = nullptr;       // how to choose articles; its letter (Alt+А) goes to them
  TArticleTable* Articles = nullptr;  // the articles to tick and their quantities

 private:
  void ShowLines(const TRefundPreview& preview);
};

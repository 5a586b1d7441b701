#pragma once
// "计算器": the expression calculator. The user types an expression of decimal numbers, + - * / and
// parentheses and presses OK (or Enter in the expression): the result shows in the result box as
// "%f", or a message names the error and the caret stands after the character at fault. A result is
// cleared as soon as the expression changes or its evaluation fails. The dialog stays open for the
// next expression; Escape or the window's close button ends it. Nothing is handed
// back to the caller.

#include "platform/docview/modal_dialog.h"

#include <QString>

class QLineEdit;
class QPushButton;

class CExpressDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 364;
    static constexpr int kExpressionEditId = 1025;
    static constexpr int kResultEditId = 1026;
    static constexpr int kMaxExpressionLength = 255; // characters
    // Control ids are also the controls' object names; OK is "1".

    explicit CExpressDlg(QWidget* parent = nullptr);
    ~CExpressDlg() override;

    // The members into the controls, the focus into the expression.
    void InitDialog() override;

    QLineEdit* ExpressionEdit() const { return expression_; }
    QLineEdit* ResultEdit() const { return result_; }
    QPushButton* OkButton() const { return ok_; }

    QString m_strExpression; // as last evaluated
    QString m_strResult;     // the last result, "%f"

public slots:
    // Evaluates the expression; the dialog stays open.
    void OnOK();
    // Empties the result box and m_strResult.
    void ClearResult();

private:
    QLineEdit* expression_;
    QLineEdit* result_;
    QPushButton* ok_;
};

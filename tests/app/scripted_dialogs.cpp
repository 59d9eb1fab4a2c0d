// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/scripted_dialogs.h"

#include <QtTest/QTest>
#include <string>

namespace zmu::test {

ScriptedDialogs::~ScriptedDialogs() {
    // An answer nobody asked for means the command took another road than the test expected.
    if (unusedAnswers() > 0 && !QTest::currentTestFailed()) {
        QTest::qFail("ScriptedDialogs: answers were queued but never asked for", __FILE__,
                     __LINE__);
    }
}

void ScriptedDialogs::answerOpen(const QString& fileName) {
    openAnswers_.push_back({true, fileName});
}
void ScriptedDialogs::cancelOpen() {
    openAnswers_.push_back({false, {}});
}
void ScriptedDialogs::answerSave(const QString& fileName) {
    saveAnswers_.push_back({true, fileName});
}
void ScriptedDialogs::cancelSave() {
    saveAnswers_.push_back({false, {}});
}
void ScriptedDialogs::answerYesNo(bool yes) {
    yesNoAnswers_.push_back(yes);
}
void ScriptedDialogs::answerInput(const QString& text) {
    inputAnswers_.push_back({true, text});
}
void ScriptedDialogs::cancelInput() {
    inputAnswers_.push_back({false, {}});
}

void ScriptedDialogs::clearRecords() {
    openCalls_.clear();
    saveCalls_.clear();
    messages_.clear();
    questions_.clear();
    inputs_.clear();
}

int ScriptedDialogs::unusedAnswers() const {
    return static_cast<int>(openAnswers_.size() + saveAnswers_.size() + yesNoAnswers_.size() +
                            inputAnswers_.size());
}

void ScriptedDialogs::unexpected(const char* what) {
    ++unanswered_;
    const std::string message = std::string("ScriptedDialogs: no answer queued for ") + what;
    qCritical("%s", message.c_str());
    QTest::qFail(message.c_str(), __FILE__, __LINE__);
}

bool ScriptedDialogs::runOpenDialog(QWidget*, FileDialogState& state) {
    openCalls_.push_back({state});
    if (onQuestion) {
        onQuestion();
    }
    if (openAnswers_.empty()) {
        unexpected("an open dialog");
        return false;
    }
    const FileAnswer answer = openAnswers_.front();
    openAnswers_.pop_front();
    if (answer.accept) {
        state.fileName = answer.fileName;
    }
    return answer.accept;
}

bool ScriptedDialogs::runSaveDialog(QWidget*, FileDialogState& state) {
    saveCalls_.push_back({state});
    if (onQuestion) {
        onQuestion();
    }
    if (saveAnswers_.empty()) {
        unexpected("a save dialog");
        return false;
    }
    const FileAnswer answer = saveAnswers_.front();
    saveAnswers_.pop_front();
    if (answer.accept) {
        state.fileName = answer.fileName;
    }
    return answer.accept;
}

void ScriptedDialogs::showMessage(QWidget* parent, MessageKind kind, const QString& caption,
                                  const QString& text) {
    showMessageWithDetails(parent, kind, caption, text, QString());
}

void ScriptedDialogs::showMessageWithDetails(QWidget*, MessageKind kind, const QString& caption,
                                             const QString& text, const QString& details) {
    const MessageCall call{kind, caption, text, details};
    if (onMessage) {
        onMessage(call);
    }
    messages_.push_back(call);
}

bool ScriptedDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return askYesNoWithDetails(parent, caption, text, QString());
}

bool ScriptedDialogs::askYesNoWithDetails(QWidget*, const QString& caption, const QString& text,
                                          const QString& details) {
    questions_.push_back({caption, text, details});
    if (onQuestion) {
        onQuestion();
    }
    if (yesNoAnswers_.empty()) {
        unexpected("a yes/no question");
        return false;
    }
    const bool yes = yesNoAnswers_.front();
    yesNoAnswers_.pop_front();
    return yes;
}

std::optional<QString> ScriptedDialogs::inputBox(QWidget*, const QString& caption,
                                                 const QString& label, const QString& preset,
                                                 int maxLength) {
    inputs_.push_back({caption, label, preset, maxLength});
    if (onQuestion) {
        onQuestion();
    }
    if (inputAnswers_.empty()) {
        unexpected("an input box");
        return std::nullopt;
    }
    const InputAnswer answer = inputAnswers_.front();
    inputAnswers_.pop_front();
    // The real box's field holds no more than maxLength characters.
    if (!answer.accept) {
        return std::nullopt;
    }
    return answer.text.left(maxLength);
}

}  // namespace zmu::test

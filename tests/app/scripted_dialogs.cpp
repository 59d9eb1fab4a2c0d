// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/scripted_dialogs.h"

#include <QtTest/QTest>
#include <string>

namespace zmu::test {

// Plays the user for the window's dialogs. Tests push answers to the back of one queue per kind of
// box, and a dialog call logs what it was shown with, runs its hook and takes the answer at the
// front of its queue. Open and save boxes share answerFile, and folder boxes join them in
// takeFileAnswer. With an empty queue the call goes through unexpected and returns what a
// cancelled box or a No would. Answers still queued at destruction fail the running test, so the
// object has to be destroyed before that test function ends.
ScriptedDialogs::~ScriptedDialogs() {
    // An answer nobody asked for means the command took another road than the test expected.
    if (unusedAnswers() > 0 && !QTest::currentTestFailed()) {
        // A test that has failed may have returned early with answers still queued, so leftovers
        // are reported only while the test is passing.
        QTest::qFail("ScriptedDialogs: answers were queued but never asked for", __FILE__,
                     __LINE__);
    }
}

void ScriptedDialogs::answerOpen(const QString& fileName) {
    openAnswers_.push_back({true, fileName});
}
// A cancel takes its own place in the queue: answerOpen(a) and then cancelOpen() accept the first
// open box and dismiss the second.
void ScriptedDialogs::cancelOpen() {
    openAnswers_.push_back({false, {}});
}
void ScriptedDialogs::answerSave(const QString& fileName) {
    saveAnswers_.push_back({true, fileName});
}
void ScriptedDialogs::cancelSave() {
    saveAnswers_.push_back({false, {}});
}
void ScriptedDialogs::answerFolder(const QString& folder) {
    folderAnswers_.push_back({true, folder});
}
void ScriptedDialogs::cancelFolder() {
    folderAnswers_.push_back({false, {}});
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

// The count behind unansweredCalls() also stays, so after this it may exceed the number of boxes
// in the log.
void ScriptedDialogs::clearRecords() {
    log_.clear();
}

// Open and save boxes share one record type, so the other kind is filtered out by its flag.
// Positions count open boxes alone: after a save and an open, the open is at index 0.
std::vector<ScriptedDialogs::FileDialogCall> ScriptedDialogs::openCalls() const {
    std::vector<FileDialogCall> calls = callsOf<FileDialogCall>();
    std::erase_if(calls, [](const FileDialogCall& call) { return call.saving; });
    return calls;
}

std::vector<ScriptedDialogs::FileDialogCall> ScriptedDialogs::saveCalls() const {
    std::vector<FileDialogCall> calls = callsOf<FileDialogCall>();
    std::erase_if(calls, [](const FileDialogCall& call) { return !call.saving; });
    return calls;
}

namespace {

// std::visit needs an overload for each alternative of Call, so a new kind of box without one here
// stops the build.
struct Describe {
    QString operator()(const ScriptedDialogs::FileDialogCall& call) const {
        return call.saving ? QStringLiteral("save") : QStringLiteral("open");
    }
    QString operator()(const ScriptedDialogs::FolderDialogCall&) const {
        return QStringLiteral("folder");
    }
    QString operator()(const ScriptedDialogs::MessageCall& call) const {
        return QStringLiteral("message: ") + call.text;
    }
    QString operator()(const ScriptedDialogs::QuestionCall& call) const {
        return QStringLiteral("question: ") + call.text;
    }
    QString operator()(const ScriptedDialogs::InputCall& call) const {
        return QStringLiteral("input: ") + call.label;
    }
};

}  // namespace

std::vector<QString> ScriptedDialogs::sequence() const {
    std::vector<QString> lines;
    lines.reserve(log_.size());
    for (const Call& call : log_) {
        lines.push_back(std::visit(Describe{}, call));
    }
    return lines;
}

int ScriptedDialogs::unusedAnswers() const {
    return static_cast<int>(openAnswers_.size() + saveAnswers_.size() + folderAnswers_.size() +
                            yesNoAnswers_.size() + inputAnswers_.size());
}

// qFail records the failure but does not leave the calling dialog method, so each caller must
// still return a refusal itself.
void ScriptedDialogs::unexpected(const char* what) {
    ++unanswered_;
    const std::string message = std::string("ScriptedDialogs: no answer queued for ") + what;
    qCritical("%s", message.c_str());
    QTest::qFail(message.c_str(), __FILE__, __LINE__);
}

bool ScriptedDialogs::runOpenDialog(QWidget*, FileDialogState& state) {
    return answerFile(openAnswers_, false, state);
}

bool ScriptedDialogs::runSaveDialog(QWidget*, FileDialogState& state) {
    return answerFile(saveAnswers_, true, state);
}

bool ScriptedDialogs::runFolderDialog(QWidget*, FileDialogState& state) {
    log_.emplace_back(FolderDialogCall{state});
    return takeFileAnswer(folderAnswers_, "a folder dialog", state);
}

// The log gets its copy of the state before the answer is written into it. With "VAL12" preset and
// another path as the answer, the record still says "VAL12".
bool ScriptedDialogs::answerFile(std::deque<FileAnswer>& answers, bool saving,
                                 FileDialogState& state) {
    log_.emplace_back(FileDialogCall{saving, state});
    return takeFileAnswer(answers, saving ? "a save dialog" : "an open dialog", state);
}

bool ScriptedDialogs::takeFileAnswer(std::deque<FileAnswer>& answers, const char* what,
                                     FileDialogState& state) {
    // The hook runs before the queue is looked at, so it may itself queue the answer this box then
    // takes.
    if (onQuestion) {
        onQuestion();
    }
    if (answers.empty()) {
        unexpected(what);
        return false;
    }
    const FileAnswer answer = answers.front();
    answers.pop_front();
    // A cancelled box leaves the caller's fileName as it was passed in.
    if (answer.accept) {
        state.fileName = answer.fileName;
    }
    return answer.accept;
}

void ScriptedDialogs::showMessage(QWidget* parent, MessageKind kind, const QString& caption,
                                  const QString& text) {
    showMessageWithDetails(parent, kind, caption, text, QString());
}

// Unlike the questions, a message is logged after its hook, so a hook reading messages() does not
// find this box there yet.
void ScriptedDialogs::showMessageWithDetails(QWidget*, MessageKind kind, const QString& caption,
                                             const QString& text, const QString& details) {
    const MessageCall call{kind, caption, text, details};
    if (onMessage) {
        onMessage(call);
    }
    log_.emplace_back(call);
}

bool ScriptedDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return askYesNoWithDetails(parent, caption, text, QString());
}

bool ScriptedDialogs::askYesNoWithDetails(QWidget*, const QString& caption, const QString& text,
                                          const QString& details) {
    log_.emplace_back(QuestionCall{caption, text, details});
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

// Cancel gives nullopt, while OK on an empty field gives an empty string; callers can tell the two
// apart.
std::optional<QString> ScriptedDialogs::inputBox(QWidget*, const QString& caption,
                                                 const QString& label, const QString& preset,
                                                 int maxLength, const TypedTextNote& note) {
    log_.emplace_back(InputCall{caption, label, preset, maxLength, note});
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
    // With maxLength 3, a queued "12345" comes back as "123"; a shorter text comes back whole.
    return answer.text.left(maxLength);
}

}  // namespace zmu::test

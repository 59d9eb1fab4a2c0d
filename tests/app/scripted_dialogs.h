// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs for the window's tests: every answer is queued ahead of time, every call is recorded in
// one log in the order the boxes were shown, and a question with no answer queued fails the running
// test at once.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

#include "app/dialogs.h"

namespace zmu::test {

class ScriptedDialogs final : public Dialogs {
  public:
    // What one file dialog was shown with (the state before the answer).
    struct FileDialogCall {
        bool saving;
        FileDialogState state;
    };
    // A folder dialog, with the state it was shown with.
    struct FolderDialogCall {
        FileDialogState state;
    };
    struct MessageCall {
        MessageKind kind;
        QString caption;
        QString text;
        QString details = {};  // the box's details, for a message that has them
    };
    struct QuestionCall {
        QString caption;
        QString text;
        QString details;  // the scrollable part, for a question that has one
    };
    struct InputCall {
        QString caption;
        QString label;
        QString preset;
        int maxLength;
        TypedTextNote note = {};  // what the box shows under the field for a text typed
    };

    using Call =
        std::variant<FileDialogCall, FolderDialogCall, MessageCall, QuestionCall, InputCall>;

    ~ScriptedDialogs() override;

    // --- Answers, used in the order queued ------------------------------------------------------
    void answerOpen(const QString& fileName);  // the user picks (or types) this file
    void cancelOpen();
    void answerSave(const QString& fileName);
    void cancelSave();
    void answerFolder(const QString& folder);
    void cancelFolder();
    void answerYesNo(bool yes);
    void answerInput(const QString& text);  // OK with this text in the field
    void cancelInput();                     // Cancel

    // Runs inside showMessage, while the box would be on screen (before it is recorded as closed).
    std::function<void(const MessageCall&)> onMessage;
    // Runs inside every other call, before its answer is taken.
    std::function<void()> onQuestion;

    // --- Records
    // ----------------------------------------------------------------------------------
    // Every box shown, in order.
    const std::vector<Call>& log() const { return log_; }
    // The log, one line a box: "question: TEXT", "input: LABEL", "message: TEXT", "open", "save",
    // "folder".
    std::vector<QString> sequence() const;
    // The log's boxes of one kind, in order.
    std::vector<FileDialogCall> openCalls() const;
    std::vector<FileDialogCall> saveCalls() const;
    std::vector<FolderDialogCall> folderCalls() const { return callsOf<FolderDialogCall>(); }
    std::vector<MessageCall> messages() const { return callsOf<MessageCall>(); }
    std::vector<QuestionCall> questions() const { return callsOf<QuestionCall>(); }
    std::vector<InputCall> inputs() const { return callsOf<InputCall>(); }
    // Forgets the records (not the queued answers).
    void clearRecords();
    // Answers queued but never asked for.
    int unusedAnswers() const;
    // Calls that found no answer queued; each has also failed the test already.
    int unansweredCalls() const { return unanswered_; }

    // Dialogs.
    bool runOpenDialog(QWidget* parent, FileDialogState& state) override;
    bool runSaveDialog(QWidget* parent, FileDialogState& state) override;
    bool runFolderDialog(QWidget* parent, FileDialogState& state) override;
    void showMessage(QWidget* parent, MessageKind kind, const QString& caption,
                     const QString& text) override;
    void showMessageWithDetails(QWidget* parent, MessageKind kind, const QString& caption,
                                const QString& text, const QString& details) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    bool askYesNoWithDetails(QWidget* parent, const QString& caption, const QString& text,
                             const QString& details) override;
    std::optional<QString> inputBox(QWidget* parent, const QString& caption, const QString& label,
                                    const QString& preset, int maxLength,
                                    const TypedTextNote& note) override;

  private:
    struct FileAnswer {
        bool accept;
        QString fileName;
    };
    struct InputAnswer {
        bool accept;
        QString text;
    };
    void unexpected(const char* what);
    bool answerFile(std::deque<FileAnswer>& answers, bool saving, FileDialogState& state);
    // Takes the next answer for a dialog logged already; what names it for a missing answer.
    bool takeFileAnswer(std::deque<FileAnswer>& answers, const char* what, FileDialogState& state);
    template <typename Kind>
    std::vector<Kind> callsOf() const {
        std::vector<Kind> calls;
        for (const Call& call : log_) {
            if (const Kind* found = std::get_if<Kind>(&call)) {
                calls.push_back(*found);
            }
        }
        return calls;
    }

    std::deque<FileAnswer> openAnswers_;
    std::deque<FileAnswer> saveAnswers_;
    std::deque<FileAnswer> folderAnswers_;
    std::deque<bool> yesNoAnswers_;
    std::deque<InputAnswer> inputAnswers_;
    std::vector<Call> log_;
    int unanswered_ = 0;
};

}  // namespace zmu::test

// A UiPort that records what the core asks of the window layer: the texts of
// message boxes, repaint requests and file dialogs (answered from a queue;
// an empty queue means the user cancelled). Callable from any thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace kdx::fakes {

class FakeUi : public UiPort {
public:
    enum class DialogKind { Open, Save };
    struct Dialog {
        DialogKind kind;
        FileDialogRequest request;
    };

    // Runs inside MessageBox, before it returns (on the caller's thread):
    // lets a test look at the program's state while the box would be up.
    std::function<void(const std::wstring&)> onMessageBox;

    void MessageBox(const std::wstring& text) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            messages_.push_back(text);
        }
        if (onMessageBox) onMessageBox(text);
    }
    void RequestRepaint() override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++repaints_;
    }
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest& request) override {
        return Answer(DialogKind::Open, request);
    }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest& request) override {
        return Answer(DialogKind::Save, request);
    }
    // Answered from its own queue; an empty queue answers No.
    bool AskYesNo(const std::wstring& question) override {
        std::lock_guard<std::mutex> guard(mutex_);
        questions_.push_back(question);
        if (yesNo_.empty()) return false;
        const bool yes = yesNo_.front();
        yesNo_.pop_front();
        return yes;
    }
    void QueueYesNo(bool yes) {
        std::lock_guard<std::mutex> guard(mutex_);
        yesNo_.push_back(yes);
    }
    std::vector<std::wstring> Questions() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return questions_;
    }

    // The next dialog returns this file; nullopt cancels it.
    void QueueDialogAnswer(std::optional<std::wstring> answer) {
        std::lock_guard<std::mutex> guard(mutex_);
        answers_.push_back(std::move(answer));
    }

    std::vector<std::wstring> Messages() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return messages_;
    }
    int Repaints() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return repaints_;
    }
    std::vector<Dialog> Dialogs() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return dialogs_;
    }

private:
    std::optional<std::wstring> Answer(DialogKind kind, const FileDialogRequest& request) {
        std::lock_guard<std::mutex> guard(mutex_);
        dialogs_.push_back({kind, request});
        if (answers_.empty()) return std::nullopt;
        std::optional<std::wstring> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    mutable std::mutex mutex_;
    std::vector<std::wstring> messages_;
    int repaints_ = 0;
    std::vector<Dialog> dialogs_;
    std::deque<std::optional<std::wstring>> answers_;
    std::vector<std::wstring> questions_;
    std::deque<bool> yesNo_;
};

}  // namespace kdx::fakes

namespace kdx::test {
using fakes::FakeUi;
}  // namespace kdx::test

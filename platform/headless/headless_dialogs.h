#pragma once
// Message boxes recorded and answered as the test says; web addresses recorded, never opened.

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform::headless {

class HeadlessDialogs : public Dialogs {
public:
    struct Box {
        std::string text;     // CP932
        std::string caption;  // CP932
        unsigned type = 0;
    };

    int MessageBox(const std::string& textCp932, const std::string& captionCp932,
                   unsigned type) override;
    bool OpenUrl(const std::string& url) override;

    // The next boxes answer these, in order; once they run out a box answers IDOK, or IDYES
    // when it asks yes or no.
    void QueueAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<Box>& Boxes() const { return boxes_; }
    const std::vector<std::string>& OpenedUrls() const { return urls_; }
    void Clear() { boxes_.clear(), urls_.clear(), answers_.clear(); }

private:
    std::vector<Box> boxes_;
    std::vector<std::string> urls_;
    std::deque<int> answers_;
};

}  // namespace platform::headless

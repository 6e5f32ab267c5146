#pragma once
// The root of every object that sees window messages. Receivers register with the window's
// receiver list and are offered each message in registration order.

#include <cstdint>
#include <string>

namespace platform {
class Window;
}

// The window a message belongs to; null when there is none.
using WindowHandle = platform::Window*;

class CReceiverList;

class CWndReceiver {
public:
    CWndReceiver() = default;
    // A copy has the name but is in no list: list membership belongs to one object.
    CWndReceiver(const CWndReceiver& other);
    CWndReceiver& operator=(const CWndReceiver& other);
    // Leaves the list it is in, so that no dispatch ever reaches a destroyed receiver.
    virtual ~CWndReceiver();

    // Answers 0 when the message is not handled and goes on to the next receiver; any other
    // value ends the dispatch and becomes the window procedure's result.
    virtual int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;

    // With 1, the receiver gets no message from the next dispatch on and leaves the list when
    // the outermost dispatch under way (or the next one) ends.
    void SetDetached(int flag) { detachRequested_ = flag; }
    int IsDetachRequested() const { return detachRequested_; }
    // 1 for engine objects, 0 for game objects; stored by CReceiverList::Add.
    int GetKind() const { return kind_; }
    const std::string& GetReceiverName() const { return name_; }

protected:
    void SetReceiverName(std::string name) { name_ = std::move(name); }

private:
    friend class CReceiverList;

    std::string name_ = "Default Name";
    int detachRequested_ = 0;
    int kind_ = 0;
    CReceiverList* list_ = nullptr;  // the list that holds this receiver, if any
};

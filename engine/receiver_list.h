#pragma once
// The window's receivers in registration order. The list does not own them.
//
// Handlers may add receivers, detach them, destroy them and cause nested messages while a
// dispatch walks the list. So that no walk ever stands on a freed node, entries leave the list
// only when the outermost dispatch has ended: a detached receiver is skipped until then, and a
// destroyed receiver leaves an empty entry behind that every walk steps over.

#include <list>
#include <vector>

#include "engine/critical_section.h"
#include "engine/wnd_receiver.h"

class CReceiverList {
public:
    static constexpr int kMaxReceivers = 256;

    CReceiverList() = default;
    CReceiverList(const CReceiverList&) = delete;
    CReceiverList& operator=(const CReceiverList&) = delete;
    // The receivers outlive the list: they are only told that they are no longer listed.
    virtual ~CReceiverList();

    // Appends `receiver` with `kind` (1 engine object, 0 game object) and answers 1. A receiver
    // already listed keeps its place and kind and only has its detach request cleared (1). A
    // receiver listed elsewhere moves here. Answers 0, changing nothing, when 256 receivers are
    // listed or `receiver` is null.
    int Add(CWndReceiver* receiver, int kind);

    // Offers the message to the receivers in order and answers the first non-zero result; when
    // every receiver answers 0, the window's default handling answers.
    int Dispatch(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

    // Drops every receiver that asked to be detached. During a dispatch this waits for the
    // outermost dispatch to end.
    void Purge();

    int GetCount() const { return count_; }
    // The listed receivers in order, those waiting to be purged included.
    std::vector<CWndReceiver*> GetReceivers();

private:
    friend class CWndReceiver;

    // Called by a receiver's destructor.
    void Forget(CWndReceiver* receiver);
    // Takes `receiver` out of the list: at once outside a dispatch, else its entry is emptied.
    void Unlist(std::list<CWndReceiver*>::iterator entry);
    std::list<CWndReceiver*>::iterator Find(CWndReceiver* receiver);

    CCriticalSection lock_;
    std::list<CWndReceiver*> entries_;  // null entries wait for the purge
    int count_ = 0;
    int dispatchDepth_ = 0;
};

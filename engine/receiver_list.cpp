/*
 * Keeps the receivers of a window and offers them each message in turn. Dispatch raises a depth
 * counter while it walks; Add may append during the walk, while Unlist and Purge leave the nodes
 * in place until the counter is back at 0. A listed receiver points back at its list through
 * `list_`, and both sides change together. Methods call one another with the lock held, so its
 * thread has to be able to take it again.
 */
#include "engine/receiver_list.h"

#include <algorithm>

#include "engine/qlm_window.h"

// Clearing the back pointer keeps a receiver's later destructor from calling into a dead list. The
// window needs this for itself: its list is a member and goes before its CWndReceiver part.
CReceiverList::~CReceiverList() {
    for (CWndReceiver* receiver : entries_) {
        if (receiver)
            receiver->list_ = nullptr;
    }
}

std::list<CWndReceiver*>::iterator CReceiverList::Find(CWndReceiver* receiver) {
    return std::find(entries_.begin(), entries_.end(), receiver);
}

int CReceiverList::Add(CWndReceiver* receiver, int kind) {
    if (!receiver)
        return 0;
    CLockGuard guard(lock_);
    if (count_ >= kMaxReceivers)
        return 0;
    if (receiver->list_ == this) {
        receiver->detachRequested_ = 0;
        return 1;
    }
    if (receiver->list_)
        receiver->list_->Forget(receiver);
    receiver->kind_ = kind;
    receiver->detachRequested_ = 0;
    receiver->list_ = this;
    entries_.push_back(receiver);
    ++count_;
    return 1;
}

int CReceiverList::Dispatch(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    {
        CLockGuard guard(lock_);
        ++dispatchDepth_;
        // The next entry is read only once the handler has returned, so that a receiver added
        // meanwhile is offered the same message.
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            CWndReceiver* receiver = *entry;
            if (!receiver || receiver->detachRequested_)
                continue;
            int result = receiver->WndProc(hwnd, msg, wParam, lParam);
            if (result != 0) {
                --dispatchDepth_;
                Purge();
                return result;
            }
        }
        // A nested dispatch goes from depth 2 to 1 here, so its Purge does nothing and the outer
        // walk keeps its entry.
        --dispatchDepth_;
        Purge();
    }
    return DefaultWindowProc(hwnd, msg, wParam, lParam);
}

void CReceiverList::Purge() {
    CLockGuard guard(lock_);
    if (dispatchDepth_ > 0)
        return;
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        CWndReceiver* receiver = *entry;
        if (!receiver) {
            entry = entries_.erase(entry);
        } else if (receiver->detachRequested_) {
            receiver->detachRequested_ = 0;
            receiver->list_ = nullptr;
            --count_;
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }
}

std::vector<CWndReceiver*> CReceiverList::GetReceivers() {
    CLockGuard guard(lock_);
    std::vector<CWndReceiver*> listed;
    for (CWndReceiver* receiver : entries_) {
        if (receiver)
            listed.push_back(receiver);
    }
    return listed;
}

void CReceiverList::Forget(CWndReceiver* receiver) {
    CLockGuard guard(lock_);
    auto entry = Find(receiver);
    if (entry != entries_.end())
        Unlist(entry);
}

void CReceiverList::Unlist(std::list<CWndReceiver*>::iterator entry) {
    (*entry)->list_ = nullptr;
    // A destroyed receiver leaves the count at once, so Purge does not count its null entry again;
    // a detached one is counted until the purge.
    --count_;
    if (dispatchDepth_ > 0) {
        *entry = nullptr;
    } else {
        entries_.erase(entry);
    }
}

/*
 * Copying and assigning carry over only the name; list_ stays each object's own and tells the
 * destructor which list to leave.
 */
#include "engine/wnd_receiver.h"

#include "engine/receiver_list.h"

CWndReceiver::CWndReceiver(const CWndReceiver& other) : name_(other.name_) {}

CWndReceiver& CWndReceiver::operator=(const CWndReceiver& other) {
    name_ = other.name_;
    return *this;
}

CWndReceiver::~CWndReceiver() {
    if (list_)
        list_->Forget(this);
}

#pragma once
#include <functional>

class QObject;

// Control events are plain callbacks: empty means "not assigned", and the sender is the control.
using TNotifyEvent = std::function<void(QObject* Sender)>;

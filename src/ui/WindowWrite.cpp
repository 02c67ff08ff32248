/*
 * ControlsWait disables those given controls that are enabled and, when destroyed, re-enables the
 * ones still alive, then gives the focus back to the widget that had it, if it still exists and is
 * enabled.
 */
#include "WindowWrite.h"

#include <QApplication>
#include <QWidget>

namespace brisko::ui {

ControlsWait::ControlsWait(std::initializer_list<QWidget*> controls) : focus_(QApplication::focusWidget()) {
    for (QWidget* control : controls) {
        if (control != nullptr && control->isEnabled()) {
            controls_.emplace_back(control);
            control->setEnabled(false);
        }
    }
}

ControlsWait::~ControlsWait() {
    for (const QPointer<QWidget>& control : controls_) {
        if (control) {
            control->setEnabled(true);
        }
    }
    if (focus_ && focus_->isEnabled()) {
        focus_->setFocus();
    }
}

} // namespace brisko::ui

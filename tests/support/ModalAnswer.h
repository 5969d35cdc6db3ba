#pragma once
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs `step` once on the modal dialog the code under test opens next (with
// exec()), from inside that dialog's own event loop. Nothing runs once the
// object has gone.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> step) {
        QTimer::singleShot(0, &pending_, [this, step = std::move(step)] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr) << "no modal dialog was open";
            seen_ = true;
            step(modal);
        });
    }
    bool seen() const { return seen_; }

private:
    QObject pending_;
    bool seen_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsWindow.h"

#include <QEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace vesk {

SettingsWindow::SettingsWindow(SettingsView::Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    auto* layout = new QVBoxLayout(this);
    // No margins, so the view fills the window exactly, and the window is then fixed to the view's
    // tab size.
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(std::move(services), Localizer(locale()), this);
    layout->addWidget(view_);
    setFixedSize(SettingsView::tabViewSize);
    // Closes like any document window, also where the window has no title bar.
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // view_ stays null until the constructor has created the view, so a locale change that arrives
    // earlier is skipped; the base handler runs first either way.
    if (event->type() == QEvent::LocaleChange && view_) {
        const Localizer localizer(locale());
        // The constructor sets the untranslated source title; from the first locale change on, the
        // title goes through the localizer under the SettingsWindow context.
        setWindowTitle(localizer.translate("SettingsWindow", "Einstellungen"));
        view_->setLocalizer(localizer);
    }
}

} // namespace vesk

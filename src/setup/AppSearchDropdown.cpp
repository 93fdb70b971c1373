// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AppSearchDropdown.h"

#include "setup/AppSearchResultsView.h"
#include "ui/Shapes.h"
#include "ui/StyleSheetColor.h"
#include "ui/Symbol.h"
#include "ui/VeskFont.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

QSize symbolBox(double pointSize)
{
    // The side is rounded up to whole pixels, so a fixed-size box never clips the symbol.
    const int side = static_cast<int>(std::ceil(symbolSide(pointSize)));
    return {side, side};
}

} // namespace

AppSearchDropdown::AppSearchDropdown(Options options, std::function<void(const InstalledApp&)> onPick,
                                     const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , options_(options)
    , onPick_(std::move(onPick))
{
    // The background is left transparent; paintEvent draws only the rounded field box.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(listGap));
    // fieldBox_ is assigned inside the call, so paintEvent and placeFloatingList can find the
    // field later.
    column->addWidget(fieldBox_ = makeField(localizer));
    list_ = new AppSearchResultsView(options_.showsTrailingPlus,
                                     localizer.translate("AppSearchDropdown", "Keine weiteren Apps gefunden"),
                                     [this](const InstalledApp& app) { pick(app); });
    // In the reserving mode the list sits in the column below the field and the widget grows with
    // it. Otherwise the list is a child but stays out of the layout, until placeFloatingList moves
    // it to the window.
    if (options_.reservesDropdownSpace)
        column->addWidget(list_);
    else {
        list_->setParent(this);
        list_->setBackdrop(theme_.panelTop);
    }
    list_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // refresh synchronises the clear button and the rows with the still-empty search text.
    refresh();
}

AppSearchDropdown::~AppSearchDropdown()
{
    // A floating list lives in the window, not in this widget.
    if (list_ && list_->parentWidget() != this)
        delete list_.data();
}

QWidget* AppSearchDropdown::makeField(const Localizer& localizer)
{
    // The box starts without a parent; the constructor's addWidget adopts it.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(10);

    auto* symbol = new QLabel;
    symbol->setPixmap(
        symbolPixmap(Symbol::magnifyingglass, 14, theme_.textSecondary, QFont::Normal, devicePixelRatioF()));
    symbol->setFixedSize(symbolBox(14));
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    field_ = new AppSearchField;
    field_->setFrame(false);
    field_->setFont(VeskFont::interface(14));
    field_->setPrompt(localizer.translate("AppSearchDropdown", "Apps hinzufuegen"));
    field_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; padding: 0; "
                                         "selection-background-color: %2; }")
                              .arg(styleSheetColor(theme_.textPrimary), styleSheetColor(theme_.accentTint)));
    QPalette palette = field_->palette();
    palette.setColor(QPalette::PlaceholderText, theme_.textSecondary);
    field_->setPalette(palette);
    // textEdited fires only for edits by the user and not for setText, so setSearchText does not
    // loop back into changeTextByUser.
    connect(field_, &QLineEdit::textEdited, this, &AppSearchDropdown::changeTextByUser);
    row->addWidget(field_, 1, Qt::AlignVCenter);

    clearButton_ = new QToolButton;
    clearButton_->setIcon(
        symbolPixmap(Symbol::xmarkCircleFill, 13, theme_.textMuted, QFont::Normal, devicePixelRatioF()));
    clearButton_->setIconSize(symbolBox(13));
    clearButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    clearButton_->setCursor(Qt::PointingHandCursor);
    // NoFocus means that clicking the clear button leaves the keyboard focus in the field.
    clearButton_->setFocusPolicy(Qt::NoFocus);
    clearButton_->setToolTip(localizer.translate("AppSearchDropdown", "Suche loeschen"));
    connect(clearButton_, &QToolButton::clicked, this, &AppSearchDropdown::clear);
    row->addWidget(clearButton_, 0, Qt::AlignVCenter);
    return box;
}

// The apps are filtered in their given order, already selected IDs are skipped, and matching is a
// case-insensitive substring test. For example, " sa " becomes the needle "SA": of Safari,
// Messages and Notes the first two match, and with a limit of 1 only Safari is returned.
std::vector<InstalledApp> AppSearchDropdown::matchingApps(const std::vector<InstalledApp>& apps,
                                                          const std::set<QString>& selectedIDs, const QString& query,
                                                          int limit)
{
    const QString trimmed = query.trimmed();
    std::vector<InstalledApp> found;
    // A query that is empty or only whitespace, or a limit below 1, returns nothing.
    if (trimmed.isEmpty() || limit < 1)
        return found;
    // Upper-cased by the current locale's rules, so that "STRASSE" finds
    // "Straße" and, in Turkish, "İST" finds "istanbul".
    const QLocale locale;
    const QString needle = locale.toUpper(trimmed);
    for (const InstalledApp& app : apps) {
        if (selectedIDs.contains(app.id) || !locale.toUpper(app.name).contains(needle))
            continue;
        found.push_back(app);
        // The size is checked after each push, so a limit of 3 returns at most three apps.
        if (static_cast<int>(found.size()) == limit)
            break;
    }
    return found;
}

std::vector<InstalledApp> AppSearchDropdown::matches() const
{
    return matchingApps(apps_, selectedIDs_, searchText_, matchLimit);
}

AppSearchResultsView* AppSearchDropdown::list() const
{
    return list_;
}

bool AppSearchDropdown::isClearButtonShown() const
{
    return !clearButton_->isHidden();
}

void AppSearchDropdown::setApps(std::vector<InstalledApp> apps)
{
    apps_ = std::move(apps);
    refresh();
}

void AppSearchDropdown::setSelectedIDs(std::set<QString> selectedIDs)
{
    selectedIDs_ = std::move(selectedIDs);
    refresh();
}

void AppSearchDropdown::setSearchText(const QString& text)
{
    if (field_->text() != text)
        field_->setText(text);
    // searchText_ always follows the argument, even when the field already held that text.
    searchText_ = text;
    refresh();
}

void AppSearchDropdown::changeTextByUser(const QString& text)
{
    setSearchText(text);
    // Only changes made by the user are announced; a host that calls setSearchText itself gets no
    // signal back.
    emit searchTextChanged(text);
}

void AppSearchDropdown::clear()
{
    // Clearing goes through the user path, so the host is also told through searchTextChanged.
    changeTextByUser(QString());
}

void AppSearchDropdown::pick(const InstalledApp& app)
{
    // onPick_ may be empty; the field is emptied either way.
    if (onPick_)
        onPick_(app);
    // Emptied even when the host did not take the application.
    clear();
}

void AppSearchDropdown::refresh()
{
    // The clear button shows only while there is search text.
    clearButton_->setHidden(searchText_.isEmpty());
    list_->setRows(matches());
    const bool open = isListOpen();
    if (!options_.reservesDropdownSpace && open)
        placeFloatingList();
    // A floating list lives outside this widget: it follows its visibility
    // and its enabled state (the setup column is disabled during the start).
    list_->setVisible(open && (options_.reservesDropdownSpace || (isVisible() && isEnabled())));
}

void AppSearchDropdown::placeFloatingList()
{
    // The list is parented to the top-level window so it can overlay the widgets below this one
    // and reach past its bounds.
    QWidget* host = window() == this ? this : window();
    if (list_->parentWidget() != host) {
        list_->setParent(host);
        // Ancestors are watched again only when the list actually changes parent.
        watchAncestors();
    }
    // The list starts just under the field box. If the box ends at bottom() 41 and the gap is 6,
    // that is y = 41 + 1 + 6 = 48 in this widget, then mapped into the host.
    const QPoint origin = mapTo(host, QPoint(0, fieldBox_->geometry().bottom() + 1 + static_cast<int>(listGap)));
    list_->setGeometry(QRect(origin, QSize(width(), list_->sizeHint().height())));
    // raise keeps the list above sibling widgets that were created after it.
    list_->raise();
}

void AppSearchDropdown::watchAncestors()
{
    // Old filters are removed first, so that no ancestor ends up filtered twice after a reparent.
    for (const QPointer<QWidget>& ancestor : watchedAncestors_) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    watchedAncestors_.clear();
    // Every widget from this one up to its window is watched, because a move of any of them shifts
    // where the field lies within the window.
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watchedAncestors_.emplace_back(widget);
        if (widget->isWindow())
            break;
    }
}

bool AppSearchDropdown::eventFilter(QObject* watched, QEvent* event)
{
    // A move or resize of any watched widget places the open floating list again; the event itself
    // is always passed on.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (!options_.reservesDropdownSpace && isListOpen())
            placeFloatingList();
    }
    return QWidget::eventFilter(watched, event);
}

void AppSearchDropdown::showEvent(QShowEvent* event)
{
    // The floating list's visibility depends on isVisible(), so refresh runs again once this
    // widget is shown.
    QWidget::showEvent(event);
    refresh();
}

void AppSearchDropdown::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Disabling the widget hides an open floating list, and enabling it shows the list again.
    if (event->type() == QEvent::EnabledChange)
        refresh();
}

void AppSearchDropdown::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A list in the reserving mode hides along with this widget as its child; a floating list has
    // to be hidden explicitly.
    if (!options_.reservesDropdownSpace)
        list_->hide();
}

void AppSearchDropdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the field box is filled here; the list paints itself.
    painter.fillPath(continuousRoundedRect(QRectF(fieldBox_->geometry()), cornerRadius), theme_.inset);
}

} // namespace vesk

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GroupedForm.h"

#include "ui/StyleSheetColor.h"
#include "ui/TextLabel.h"
#include "ui/VeskFont.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Inset of row content from the box's left and right edges; the section header uses the same left
// inset, so its text lines up with the rows' text.
constexpr int rowHorizontalPadding = 12;
// Space above and below each row's content. The box's own spacing is zero, so two rows' contents
// sit 7 + 1 + 7 = 15 pixels apart, counting the 1-pixel hairline.
constexpr int rowVerticalPadding = 7;

TextStyle wrappingStyle(const QFont& font)
{
    return {.font = font, .lineLimit = 0};
}

} // namespace

GroupedForm::GroupedForm(const VeskTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    // The stretch added here stays the last item of the layout. Sections therefore sit at the top,
    // and spare height collects below them.
    sections_ = new QVBoxLayout(this);
    sections_->setContentsMargins(20, 12, 20, 12);
    sections_->setSpacing(10);
    sections_->addStretch();
}

QWidget* GroupedForm::addSection(const QString& header)
{
    auto* group = new QWidget(this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(5);
    if (!header.isEmpty()) {
        auto* title =
            new TextLabel(header, wrappingStyle(VeskFont::interface(11, QFont::DemiBold)), theme_.textSecondary, group);
        title->setContentsMargins(rowHorizontalPadding, 0, 0, 0);
        groupLayout->addWidget(title);
    }
    auto* box = new QFrame(group);
    // The ID selector limits the background and border to this box; a type selector would also
    // match the QFrame hairlines that addRow puts inside it.
    box->setObjectName(QStringLiteral("groupedFormSection"));
    box->setStyleSheet(
        QStringLiteral("#groupedFormSection { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(styleSheetColor(theme_.inset), styleSheetColor(theme_.hairline)));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    groupLayout->addWidget(box);
    // Inserting at count() - 1 puts the section just above the trailing stretch, keeping sections
    // in the order they were added. For example, [s1, s2, stretch] has count 3, so the third
    // section goes to index 2.
    sections_->insertWidget(sections_->count() - 1, group);
    // Returns the inset box, not the outer group: addRow casts this widget's layout to the
    // QVBoxLayout made above, so only a box returned here may be passed to it.
    return box;
}

void GroupedForm::addRow(QWidget* section, QWidget* row)
{
    auto* rows = static_cast<QVBoxLayout*>(section->layout());
    // The count holds hairlines and padded rows, so it is zero only before the first row. Each
    // later row gets a hairline above it.
    if (rows->count() > 0) {
        auto* hairline = new QFrame(section);
        hairline->setFixedHeight(1);
        hairline->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(styleSheetColor(theme_.hairline)));
        rows->addWidget(hairline);
    }
    // The padding sits on a wrapper, not on the row, so hairlines span the box's full width while
    // row content is inset.
    auto* padded = new QWidget(section);
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(rowHorizontalPadding, rowVerticalPadding, rowHorizontalPadding, rowVerticalPadding);
    padding->addWidget(row);
    rows->addWidget(padded);
}

QWidget* GroupedForm::labelledRow(const QString& label, QWidget* control)
{
    // The row starts out as a child of the form; adding it to a section's layout in addRow moves
    // it into that section.
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* text = new TextLabel(label, wrappingStyle(VeskFont::interface(13)), theme_.textPrimary, row);
    // Stretch 1 on the label and 0 on the control gives the label all spare width, which pushes
    // the control to the right edge.
    layout->addWidget(text, 1, Qt::AlignVCenter);
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

QWidget* GroupedForm::captioned(QWidget* row, const QString& caption)
{
    auto* block = new QWidget(this);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    row->setParent(block);
    layout->addWidget(row);
    // The caption sits 3 pixels under the row, closer than the 5 pixels between a section header
    // and its box.
    layout->addWidget(captionText(caption));
    return block;
}

QWidget* GroupedForm::captionText(const QString& text)
{
    return new TextLabel(text, wrappingStyle(VeskFont::interface(11)), theme_.textSecondary, this);
}

} // namespace vesk

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "enforcement/InstalledApp.h"
#include "panels/StageVeskAppTile.h"
#include "stage/StageVeskScreenID.h"
#include "stage/StageVeskState.h"
#include "ui/Localizer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vesk {

class StageVeskService;
class VeskDefaultsStore;

// The apps bar of a screen: the applications of this screen that are open but
// have no place on the stage (the queue), then the parked ones; a click on a
// tile brings its application back onto the stage. A queued application left
// untouched longer than the aging setting is marked. Collapsed, the bar shows
// the icons only. A tile shows the name `displayName` gives its application:
// the stage's name for it, which lives in its record, so the bar asks again
// only when the listed records changed.
class StageVeskSidebarControlView final : public QWidget {
    Q_OBJECT

public:
    using DisplayNameProvider = std::function<QString(const QString& bundleID)>;

    StageVeskSidebarControlView(StageVeskService& stage, DisplayNameProvider displayName, VeskDefaultsStore& defaults,
                                StageVeskScreenID screenID, bool isCollapsed, std::function<void()> onToggleCollapsed,
                                const std::vector<InstalledApp>& installedApps, Clock& clock,
                                const Localizer& localizer, QWidget* parent = nullptr);

    // An application the bar lists: its record and whether it has aged.
    struct Listed {
        StageVeskAppState app;
        bool isStale = false;
        bool operator==(const Listed&) const = default;
    };
    // The queued applications of a screen, then its parked ones, each in the
    // state's order. A queued application is stale when untouched for longer
    // than `agingSeconds` at `now`.
    static std::vector<Listed> listed(const StageVeskState& state, StageVeskScreenID screenID, const QDateTime& now,
                                      double agingSeconds);

    // One tile of the bar.
    struct Tile {
        QString bundleID;
        StageVeskAppTile::Content content;
        bool operator==(const Tile&) const = default;
    };
    // The tiles of the listed applications, in their order.
    static std::vector<Tile> tiles(const std::vector<Listed>& listed, bool isCollapsed,
                                   const DisplayNameProvider& displayName,
                                   const std::map<QString, InstalledApp>& installedApps, const Localizer& localizer);

    bool isCollapsed() const { return isCollapsed_; }
    // The shown tiles, queued first, then parked.
    std::vector<StageVeskAppTile*> tileButtons() const;
    QString headerText() const;
    bool showsParkedTitle() const;
    bool showsFooter() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeHeader(const Localizer& localizer);
    void addTile(const Tile& tile);
    void refresh();

    QPointer<StageVeskService> stage_;
    DisplayNameProvider displayName_;
    QPointer<VeskDefaultsStore> defaults_;
    StageVeskScreenID screenID_;
    bool isCollapsed_;
    std::function<void()> onToggleCollapsed_;
    std::map<QString, InstalledApp> installedApps_;
    Clock& clock_;
    Localizer localizer_;

    QLabel* queueCount_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* parkedTitle_ = nullptr;
    QLabel* footer_ = nullptr;
    QWidget* trailingLine_ = nullptr;
    std::vector<QPointer<StageVeskAppTile>> tiles_;
    // What the bar last listed and the tiles it last built; none before the
    // first refresh.
    std::optional<std::vector<Listed>> shownListing_;
    std::optional<std::vector<Tile>> builtTiles_;
};

} // namespace vesk

// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/BugReportFormModel.h"

#include "feedback/WorkerBugReportSender.h"
#include "logging/VeskLogFileStore.h"

namespace vesk {

std::unique_ptr<BugReportFormModel> BugReportFormModel::make(const Environment& environment)
{
    // The sender is built first, then the service that owns it, then the model that owns the
    // service; the log store is the shared one.
    auto sender =
        std::make_shared<WorkerBugReportSender>(environment.endpoint, environment.network, environment.mainQueue);
    auto service =
        std::make_unique<BugReportService>(std::move(sender), VeskLogFileStore::shared(), environment.workspace);
    return std::make_unique<BugReportFormModel>(std::move(service),
                                                [&screens = environment.screens, &clock = environment.clock] {
                                                    return BugReportMetadata::current(screens, clock);
                                                });
}

BugReportFormModel::BugReportFormModel(std::unique_ptr<BugReportService> service,
                                       std::function<BugReportMetadata()> metadata, QObject* parent)
    : QObject(parent)
    , service_(std::move(service))
    , metadata_(std::move(metadata))
{
    // Result changes are forwarded as the model's own changed signal, so a view watching only the
    // model also sees submission outcomes.
    connect(service_.get(), &BugReportService::lastResultChanged, this, &BugReportFormModel::changed);
}

void BugReportFormModel::setCategory(BugReportCategory category)
{
    // Like every setter here, this emits changed only on a real change.
    if (category_ == category)
        return;
    category_ = category;
    emit changed();
}

void BugReportFormModel::setTitle(const QString& title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

void BugReportFormModel::setDetails(const QString& details)
{
    if (details_ == details)
        return;
    details_ = details;
    emit changed();
}

void BugReportFormModel::setContactEmail(const QString& contactEmail)
{
    if (contactEmail_ == contactEmail)
        return;
    contactEmail_ = contactEmail;
    emit changed();
}

void BugReportFormModel::setIncludeLogs(bool includeLogs)
{
    if (includeLogs_ == includeLogs)
        return;
    includeLogs_ = includeLogs;
    emit changed();
}

BugReport BugReportFormModel::makeReport() const
{
    BugReport report;
    report.category = category_;
    report.title = title_;
    report.description = details_;
    // Only an empty field gives no address; a field of spaces is kept here and dropped later by
    // trimmedContactEmail.
    if (!contactEmail_.isEmpty())
        report.contactEmail = contactEmail_;
    report.includeLogs = includeLogs_;
    // Calls the snapshot function each time, so isValid and sendReport each read the screens and
    // clock anew.
    report.metadata = metadata_();
    return report;
}

void BugReportFormModel::sendReport()
{
    const BugReport report = makeReport();
    // An invalid report is dropped without any result, so lastResult keeps whatever the previous
    // submission set.
    if (report.isValid())
        service_->submit(report);
}

} // namespace vesk

/*
 * Packs the whole ticket into a one-entry argument map under a fixed key, and reads it back.
 */
#include "taking/exam_ticket.h"

namespace {

const QString kTicketKey = QStringLiteral("ticket");

}  // namespace

QVariantMap ExamTicket::ToArgs() const {
    return {{kTicketKey, QVariant::fromValue(*this)}};
}

ExamTicket ExamTicket::FromArgs(const QVariantMap& args) {
    // A map without that key gives a default-constructed ticket.
    return args.value(kTicketKey).value<ExamTicket>();
}

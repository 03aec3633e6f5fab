/*
 * Reads a libpq connection string into a key-to-value map and refuses one that names a service,
 * holds a password, or may reach a host off this machine. It also writes a map back as a
 * connection string and derives a variant with one key set. ReadLocalConnection fills the map that
 * ConnectionText and WithOption later turn back into text.
 */
#include "connection_text.h"

#include <libpq-fe.h>

#include <QStringList>
#include <memory>

namespace {

// A host of this machine: a socket folder, an abstract socket, a loopback
// name or address.
bool IsLocalHost(const QString& host) {
    // An empty host is local, because libpq then uses its default socket. A leading '/' is a
    // socket folder and '@' an abstract socket; any 127.x address counts as loopback.
    const QString h = host.trimmed();
    return h.isEmpty() || h.startsWith(QLatin1Char('/')) || h.startsWith(QLatin1Char('@')) ||
           h == QLatin1String("localhost") || h.startsWith(QLatin1String("127.")) ||
           h == QLatin1String("::1");
}

bool AllLocal(const QString& list) {
    // libpq allows a comma-separated host list, so every entry must be local. An empty list splits
    // into one empty entry, which counts as local.
    for (const QString& host : list.split(QLatin1Char(','))) {
        if (!IsLocalHost(host)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadLocalConnection(const QString& text, ConnectionOptions* options, QString* error) {
    char* parseError = nullptr;
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
        PQconninfoParse(utf8.constData(), &parseError), &PQconninfoFree);
    // parseError is null when parsing failed for lack of memory, and the message says so.
    if (!parsed) {
        *error = QStringLiteral("the connection string cannot be read: %1")
                     .arg(parseError ? QString::fromUtf8(parseError) : QStringLiteral("no memory"));
        PQfreemem(parseError);
        return false;
    }
    options->clear();
    // The parsed array ends at a null keyword. Only keywords that carry a value are kept, so the
    // map holds just what the string set.
    for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
        if (option->val) {
            (*options)[QString::fromUtf8(option->keyword)] = QString::fromUtf8(option->val);
        }
    }
    if (options->count(QStringLiteral("service"))) {
        *error = QStringLiteral("name the server by host= and port=, not by a service");
        return false;
    }
    if (options->count(QStringLiteral("password"))) {
        *error = QStringLiteral("a password does not belong in the connection string");
        return false;
    }
    // Without a host of its own libpq takes PGHOST, else the default socket.
    const auto host = options->find(QStringLiteral("host"));
    const QString hosts = host != options->end() ? host->second : qEnvironmentVariable("PGHOST");
    const auto address = options->find(QStringLiteral("hostaddr"));
    // Both the host list (or PGHOST) and any hostaddr list must be all local.
    if (!AllLocal(hosts) || (address != options->end() && !AllLocal(address->second))) {
        *error = QStringLiteral(
            "the server must be on this machine (a Unix socket or a loopback "
            "address)");
        return false;
    }
    return true;
}

// A value with no space, quote or backslash is written bare. Any other value, including an empty
// one, is single-quoted with backslashes and quotes escaped: a b'c becomes key='a b\'c', and an
// empty value becomes key=''.
QString ConnectionText(const ConnectionOptions& options) {
    QStringList parts;
    for (const auto& [key, value] : options) {
        const bool plain = !value.isEmpty() && !value.contains(QLatin1Char(' ')) &&
                           !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('\\'));
        if (plain) {
            parts << key + QLatin1Char('=') + value;
            continue;
        }
        QString quoted = value;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
        parts << key + QStringLiteral("='") + quoted + QLatin1Char('\'');
    }
    return parts.join(QLatin1Char(' '));
}

QString WithOption(const ConnectionOptions& options, const QString& key, const QString& value) {
    // Works on a copy, so `options` stays as it was.
    ConnectionOptions changed = options;
    changed[key] = value;
    return ConnectionText(changed);
}

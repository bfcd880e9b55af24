/*
 * Makes and checks salted SHA-256 password records, and writes the SQL that stores a fresh record
 * in the metadata table. Salt and hash are kept as hex text, and the salt bytes are hashed ahead
 * of the password's UTF-8 bytes.
 */
#include "platform/db/DatabasePassword.h"
#include <QCryptographicHash>
#include <QRandomGenerator>

const char* const kMetaTable = "CourseShellMeta";

namespace {

QString hashOf(const QByteArray& salt, const QString& password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(password.toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

} // namespace

PasswordRecord makePasswordRecord(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 salt bytes are filled as four 32-bit random words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return {QString::fromLatin1(salt.toHex()), hashOf(salt, password)};
}

bool passwordMatches(const PasswordRecord& stored, const QString& password)
{
    // The stored hex salt is decoded, the password hashed again, and the hex strings compared.
    return hashOf(QByteArray::fromHex(stored.salt.toLatin1()), password) == stored.hash;
}

QString passwordSetupSql(const QString& password)
{
    // A new salt on each call, so the same password gives different SQL every time.
    const PasswordRecord r = makePasswordRecord(password);
    // Salt and hash are hex digits only: nothing here needs quoting.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
                          "INSERT OR REPLACE INTO %1 VALUES ('password_salt', '%2');\n"
                          "INSERT OR REPLACE INTO %1 VALUES ('password_hash', '%3');\n")
        .arg(QLatin1String(kMetaTable), r.salt, r.hash);
}

#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace sandlark {

// The base of every failure the system reports. Errors carry their own user-facing texts:
// callers show description() on the status line and recoverySuggestion() on the recovery line.
class Error : public std::exception {
public:
    ~Error() override = default;

    virtual QString description() const = 0;
    virtual std::optional<QString> recoverySuggestion() const { return std::nullopt; }

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// The one text for failures that have no words of their own (a refused phase move, say).
QString genericErrorDescription(const QString& errorName);

// A program that could not be started at all. The description is the platform's own reason.
class LaunchError : public Error {
public:
    LaunchError(QString program, QString reason);

    QString description() const override;
    const QString& program() const { return m_program; }
    const QString& reason() const { return m_reason; }

    // The base has no equality of its own (a defaulted one would be deleted).
    bool operator==(const LaunchError& other) const
    {
        return m_program == other.m_program && m_reason == other.m_reason;
    }

private:
    QString m_program;
    QString m_reason;
};

} // namespace sandlark

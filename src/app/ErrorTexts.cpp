/*
 * Turns a caught failure into display texts by rethrowing it and letting the catch clauses sort
 * it.
 */
#include "app/ErrorTexts.h"

#include "core/Error.h"

namespace sandlark {

ErrorTexts textsOf(const std::exception_ptr& error)
{
    try {
        // Needs a non-null pointer, since rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const Error& known) {
        return {known.description(), known.recoverySuggestion()};
    } catch (const std::exception& other) {
        return {genericErrorDescription(QString::fromLocal8Bit(other.what())), std::nullopt};
    } catch (...) {
        return {genericErrorDescription(QStringLiteral("unknown error")), std::nullopt};
    }
}

} // namespace sandlark

#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace sandlark {

// The ordering of names shown to people in lists, as a file browser sorts them: letters without
// regard to case, runs of digits of any script by their numeric value ("iPhone 9" before "iPhone 16",
// "iPhone ١٥" beside "iPhone 15"), a run of digits placed where the digit zero would go among the
// other characters. It does not depend on the user's locale being set, it is a strict weak order for
// every input, and two different names always get a definite order. Returns <0, 0 or >0.
int localizedStandardCompare(const QString& left, const QString& right);

// A name prepared once for localizedStandardCompare, so that sorting many names compares them without
// allocating or case-folding again.
class NameSortKey {
public:
    explicit NameSortKey(const QString& name);

    // <0, 0 or >0, as localizedStandardCompare of the two names.
    int compare(const NameSortKey& other) const;

private:
    // Case-folded code points; a run of digits is the digit zero's weight, the count of its significant
    // digits, then their values. Equal prefixes always end on the same token boundary, so the weights
    // compare lexicographically.
    std::vector<char32_t> m_weights;
    QString m_name;
};

// Plain comparison by Unicode code point (not UTF-16 code unit), without allocating. Returns <0, 0 or >0.
int compareCodePoints(QStringView left, QStringView right);

// Whether `text` contains `part`, ignoring letter case (and accents' case forms), as menus are
// searched for a device or a title.
bool localizedCaseInsensitiveContains(const QString& text, const QString& part);

// Whether two labels are equal ignoring letter case.
bool localizedCaseInsensitiveEquals(const QString& left, const QString& right);

} // namespace sandlark

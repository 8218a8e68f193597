#include "CliUsage.h"

#include <algorithm>
#include <vector>

int EditDistance(const QString& a, const QString& b) {
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

QString NearestName(const QString& typed, const QStringList& names) {
    QString best;
    int bestDistance = 0;
    for (const QString& name : names) {
        const int distance = EditDistance(typed.toLower(), name);
        const bool near = distance * 3 <= std::max(typed.size(), name.size()) ||
                          (typed.size() >= 2 && name.startsWith(typed, Qt::CaseInsensitive));
        if (near && (best.isEmpty() || distance < bestDistance)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

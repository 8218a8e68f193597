/*
 * Builds the series tree of a job database: headers grouped by customer, day and project number in
 * a chosen order, from one grouped query over headers and users, and turns a tree node into filter
 * conditions for the header query. `kKeys` holds each key's SQL pieces; SetOrder writes them into
 * the select, group and order lines of `TreeQuery`, and Rebuild runs that query and makes nodes
 * level by level, starting a node whenever a level's value changes. A node's path is its texts
 * joined by '/', which FindNode resolves again. SetFilter and ApplyFilter write the conditions of
 * a node and all its ancestors, with their parameters, into the header query.
 */
#include "browser/SeriesTree.h"

#include "addressbook/CustomerId.h"
#include "common/AppError.h"
#include "common/DateTimeValue.h"
#include "jobdb/JobDatabase.h"

#include <algorithm>

namespace {

// The pieces a grouping key contributes to the tree query and to the node filters.
struct GroupKey {
    // The picture is also the key's identity: Key, ParseGroupOrder and Rebuild find keys by it.
    int picture;
    const char* selectItem; // item of the select list
    const char* groupItem;  // item of the grouping list
    const char* column;     // result column and parameter name
    const char* expression; // column expression of the node condition
    const char* word;       // its name in a written grouping order
};

// The day key groups by `datevalue(head_date)`, so all series of one day fall into one node, and
// its node condition compares the same expression.
constexpr GroupKey kKeys[] = {
    {tpProject, " project_number", " project_number", "project_number", "project_number", "project"},
    {tpDay, " datevalue(head_date) as head_date", " datevalue(head_date)", "head_date", "datevalue(head_date)", "date"},
    {tpCustomer, " users.user_id ", " users.user_id ", "user_id", "headers.user_id", "name"},
};

// An unknown picture throws; SetOrder relies on this to reject an order before changing anything.
const GroupKey& Key(int picture) {
    for (const GroupKey& k : kKeys)
        if (k.picture == picture)
            return k;
    throw EAppError(QStringLiteral("unknown grouping key %1").arg(picture));
}

// `users.name` is always appended because Rebuild reads it as column 3 for customer texts, and a
// selected column must also be grouped. For customer, day, project the group items give "
// users.user_id , datevalue(head_date), project_number, users.name ".
QString List(const TGroupOrder& order, const char* GroupKey::*item) {
    QStringList items;
    for (int picture : order)
        items << QLatin1String(Key(picture).*item);
    return items.join(QLatin1Char(',')) + QStringLiteral(", users.name ");
}

// Whether a row's key value belongs to the node made for an earlier value.
bool SameValue(const QVariant& a, const QVariant& b, bool day) {
    // A null equals only another null. Days compare as numbers, other keys as text.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (day)
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

void ReverseChildren(std::vector<std::unique_ptr<TSeriesNode>>& nodes) {
    // Reversal renumbers `Row` at every level, since rows were assigned in query order.
    std::reverse(nodes.begin(), nodes.end());
    int row = 0;
    for (auto& n : nodes) {
        n->Row = row++;
        ReverseChildren(n->Children);
    }
}

TSeriesNode* Match(const std::vector<std::unique_ptr<TSeriesNode>>& nodes, QStringView rest) {
    for (const auto& node : nodes) {
        // A path matches a node by its exact text, or by its text followed by '/' with the rest
        // matched among its children. For "Összes/A/B" the top node "Összes" matches the prefix,
        // then "A/B" is searched below it. The first match in sibling order wins.
        if (rest == node->Text)
            return node.get();
        if (rest.size() > node->Text.size() && rest.startsWith(node->Text) && rest[node->Text.size()] == u'/') {
            if (TSeriesNode* found = Match(node->Children, rest.mid(node->Text.size() + 1)))
                return found;
        }
    }
    return nullptr;
}

std::vector<const TSeriesNode*> PathOf(const TSeriesNode* node) {
    // Walks up to the top node and reverses, so the result runs from the top node down to `node`.
    std::vector<const TSeriesNode*> path;
    for (; node; node = node->Parent)
        path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}
} // namespace

QString GroupCaption(int picture) {
    switch (picture) {
    case tpCustomer: return QStringLiteral("Név");
    case tpDay: return QStringLiteral("Dátum");
    case tpProject: return QStringLiteral("Projekt-szám");
    default: return QString();
    }
}

// Counts ancestors: top nodes are level 0.
int TSeriesNode::Level() const {
    int level = 0;
    for (const TSeriesNode* p = Parent; p; p = p->Parent)
        ++level;
    return level;
}

QStringList TreeQueryLines() {
    return {
        QStringLiteral("select  users.user_id, datevalue(head_date) as head_date, project_number, users.name"),
        QStringLiteral("from headers, users"),
        QStringLiteral("where headers.user_id=users.user_id"),
        QString(),
        QStringLiteral("group by users.user_id, datevalue(head_date), project_number, users.name"),
        // The groups are read in ascending order of their keys; the engine is told so.
        TreeOrderLine(InitialGroupOrder),
    };
}

QString TreeSelectLine(const TGroupOrder& order) {
    return QStringLiteral("select ") + List(order, &GroupKey::selectItem);
}
QString TreeGroupLine(const TGroupOrder& order) {
    return QStringLiteral("group by ") + List(order, &GroupKey::groupItem);
}
QString TreeOrderLine(const TGroupOrder& order) {
    return QStringLiteral("order by ") + List(order, &GroupKey::groupItem);
}

// Needs exactly three comma-separated words, trimmed and without regard to case, each of "name",
// "date", "project" once. "Date, name, project" gives day, customer, project; anything else
// throws.
TGroupOrder ParseGroupOrder(const QString& text) {
    const QStringList words = text.split(QLatin1Char(','));
    TGroupOrder order{};
    bool ok = words.size() == 3;
    for (int i = 0; ok && i < 3; ++i) {
        const QString w = words[i].trimmed().toLower();
        ok = false;
        for (const GroupKey& k : kKeys)
            if (w == QLatin1String(k.word)) {
                order[i] = k.picture;
                // `ok` holds only when the word matched a key and that key is not already among
                // the earlier positions.
                ok = std::find(order.begin(), order.begin() + i, k.picture) == order.begin() + i;
            }
    }
    if (!ok)
        throw EAppError(QStringLiteral("invalid grouping order \"%1\": give name, date and project, "
                                       "separated by commas, in any order")
                            .arg(text));
    return order;
}

// The query starts without a connection; one must be set before Rebuild, as OpenListedHeaders
// does.
TSeriesTree::TSeriesTree() : TreeQuery(nullptr, TreeQueryLines()) {}

void TSeriesTree::SetOrder(const TGroupOrder& order) {
    // Every picture is checked before `order_` changes, so a bad order throws and leaves the tree
    // and its query as they were.
    for (int picture : order)
        (void)Key(picture);
    order_ = order;
    TreeQuery.SetLine(TreeQuerySelectLine, TreeSelectLine(order));
    TreeQuery.SetLine(TreeQueryGroupLine, TreeGroupLine(order));
    TreeQuery.SetLine(TreeQueryOrderLine, TreeOrderLine(order));
}

void TSeriesTree::Clear() { top_.clear(); }

// Both are null before the first Rebuild and after Clear.
TSeriesNode* TSeriesTree::AllNode() const { return top_.empty() ? nullptr : top_[0].get(); }
TSeriesNode* TSeriesTree::NewDataNode() const { return top_.size() < 2 ? nullptr : top_[1].get(); }

TSeriesNode* TSeriesTree::Rebuild(const QString& headerId) {
    // The series whose group is to be selected: customer, day and project number.
    struct Target {
        QVariant user, day, project;
    };
    std::optional<Target> target;
    // The series to select is looked up first; a numeric id is bound as an integer, any other text
    // as text. A header that does not exist leaves no target.
    if (!headerId.isEmpty()) {
        DbQuery lookup(TreeQuery.Connection(),
                       {QStringLiteral("select user_id, datevalue(head_date) as head_date, project_number "
                                       "from headers where header_id=:header_id")});
        bool numeric = false;
        const qint64 id = headerId.toLongLong(&numeric);
        lookup.SetParam(QStringLiteral("header_id"), numeric ? QVariant(id) : QVariant(headerId));
        lookup.Open();
        if (lookup.RecordCount() > 0)
            target = Target{lookup.Field(0), lookup.Field(1), lookup.Field(2)};
    }

    // An open query is re-run so that new series appear.
    if (TreeQuery.Active())
        TreeQuery.Requery();
    else
        TreeQuery.Open();

    // The two top nodes are made on every rebuild: "Összes" with no condition at row 0, and "Új
    // adatok" limited to the unknown customer at row 1.
    top_.clear();
    auto all = std::make_unique<TSeriesNode>();
    all->Text = QStringLiteral("Összes");
    all->Picture = tpAll;
    auto fresh = std::make_unique<TSeriesNode>();
    fresh->Text = QStringLiteral("Új adatok");
    fresh->Picture = tpNewData;
    fresh->Filter = {QStringLiteral("and headers.user_id=:user_id"), QStringLiteral("user_id"), UnknownCustomerId};
    TSeriesNode* allNode = all.get();
    fresh->Row = 1;
    top_.push_back(std::move(all));
    top_.push_back(std::move(fresh));

    // The texts of a level's filters are made once and shared by its nodes.
    std::array<const GroupKey*, 3> keys{};
    std::array<QString, 3> conditions, nullConditions, paramNames;
    // For a customer level this gives "and headers.user_id=:user_id" and "and headers.user_id is
    // null".
    for (int i = 0; i < 3; ++i) {
        keys[i] = &Key(order_[i]);
        const QLatin1String expression(keys[i]->expression), column(keys[i]->column);
        conditions[i] = QStringLiteral("and %1=:%2").arg(expression, column);
        nullConditions[i] = QStringLiteral("and %1 is null").arg(expression);
        paramNames[i] = column;
    }

    TSeriesNode* chosen = nullptr;
    std::array<std::optional<QVariant>, 3> remembered;
    std::array<TSeriesNode*, 3> current{};
    const int rows = TreeQuery.RecordCount();
    std::array<QVariant, 3> values;
    for (int row = 0; row < rows; ++row) {
        // Columns 0 to 2 hold the keys in the order's sequence; column 3 is the customer name.
        for (int i = 0; i < 3; ++i)
            values[i] = TreeQuery.Value(row, i);
        bool isTarget = false;
        if (target) {
            QVariant user, day, project;
            // The values are mapped back to their keys, since their columns follow the grouping
            // order.
            for (int i = 0; i < 3; ++i) {
                if (keys[i]->picture == tpCustomer)
                    user = values[i];
                else if (keys[i]->picture == tpDay)
                    day = values[i];
                else
                    project = values[i];
            }
            isTarget = SameValue(target->user, user, false) && SameValue(target->day, day, true) &&
                       SameValue(target->project, project, false);
        }
        for (int i = 0; i < 3; ++i) {
            const GroupKey& key = *keys[i];
            const QVariant& value = values[i];
            // A value equal to the level's last one keeps the current node. A new node resets the
            // level below, so for rows (A, d1, p1) and (B, d1, p1) customer B gets its own d1 node
            // although the day repeats.
            if (remembered[i] && SameValue(*remembered[i], value, key.picture == tpDay))
                continue;
            // First-level nodes hang under "Összes", never under "Új adatok".
            TSeriesNode* parent = i == 0 ? allNode : current[i - 1];
            auto node = std::make_unique<TSeriesNode>();
            node->Parent = parent;
            node->Picture = key.picture;
            // A customer node shows the name from column 3, while its filter uses the id.
            if (key.picture == tpCustomer)
                node->Text = TreeQuery.Text(row, 3);
            else if (key.picture == tpDay)
                node->Text = value.isNull() ? QString() : DayText(value.toDouble());
            else
                node->Text = value.toString();
            // A group whose key is empty in the database still lists its series.
            if (value.isNull()) {
                node->Filter.Condition = nullConditions[i];
            } else {
                node->Filter.Condition = conditions[i];
                node->Filter.ParamName = paramNames[i];
                // The parameter keeps the day as a number and other keys as text, matching
                // SameValue's comparison.
                node->Filter.ParamValue =
                    key.picture == tpDay ? QVariant(value.toDouble()) : QVariant(value.toString());
            }
            // Each node made on the target row is expanded with its ancestors; `chosen` ends at
            // the last node made on that row, which is its deepest.
            if (isTarget) {
                for (TSeriesNode* p = node.get(); p; p = p->Parent)
                    p->Expanded = true;
                chosen = node.get();
            }
            current[i] = node.get();
            // Children are added in the order of the query and reversed at the end, so that
            // siblings stand in descending order of their keys.
            parent->Children.push_back(std::move(node));
            remembered[i] = value;
            if (i < 2)
                remembered[i + 1].reset();
        }
    }
    // Only the grouped nodes are reversed; the two top nodes keep their places.
    ReverseChildren(allNode->Children);
    // With no target or no matching row, "Összes" is selected.
    if (!chosen)
        chosen = allNode;
    chosen->Expanded = true;
    return chosen;
}

QString TSeriesTree::NodePath(const TSeriesNode* node) {
    QStringList texts;
    for (const TSeriesNode* n : PathOf(node))
        texts << n->Text;
    // For a customer node under "Összes" this gives "Összes/X", the form FindNode accepts.
    return texts.join(QLatin1Char('/'));
}

TSeriesNode* TSeriesTree::FindNode(const QString& path) const { return Match(top_, path); }

QString FilterText(const TSeriesNode* node) {
    QString text;
    for (const TSeriesNode* n : PathOf(node))
        text += QLatin1Char(' ') + n->Filter.Condition;
    return text;
}

void SetFilter(const TSeriesNode* node, DbQuery& headers) {
    headers.SetLine(HeaderQueryFilterLine, FilterText(node));
    for (const TSeriesNode* n : PathOf(node))
        if (n->Filter.HasParameter())
            headers.SetParam(n->Filter.ParamName, n->Filter.ParamValue);
}

bool ApplyFilter(const TSeriesNode* node, DbQuery& headers) {
    // A closed query is left closed and the filter is not written; the false result tells the
    // caller so.
    if (!headers.Active())
        return false;
    headers.Close();
    SetFilter(node, headers);
    headers.Open();
    return true;
}

QString DayText(double day) { return DateText(day); }

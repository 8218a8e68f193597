#pragma once
#include "jobdb/DbQuery.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Pictures of the series tree; a grouping level is known by the picture of its section in the
// grouping bar, which is also the picture of the tree nodes of that level.
enum TTreePicture {
    tpAll = 0,      // a list: "Összes"
    tpProject = 1,  // a key: project number
    tpDay = 2,      // a calendar: day of the series
    tpCustomer = 3, // a figure: customer
    tpNewData = 4,  // a document with a question mark: "Új adatok"
};

// Order of the grouping levels, top level first, as picture indices.
using TGroupOrder = std::array<int, 3>;
inline constexpr TGroupOrder InitialGroupOrder = {tpCustomer, tpDay, tpProject};

// Captions of the grouping bar's sections, by picture.
QString GroupCaption(int picture);

// The condition a tree node adds to the header query, with its one named parameter.
struct TQueryFilter {
    QString Condition;
    // Name and value of the parameter `Condition` uses; no name for "Összes".
    QString ParamName;
    QVariant ParamValue;
    bool HasParameter() const { return !ParamName.isEmpty(); }
};

// One node of the series tree. Nodes are owned by their parent (top-level nodes by the tree).
struct TSeriesNode {
    QString Text;
    int Picture = tpAll;
    TQueryFilter Filter;
    TSeriesNode* Parent = nullptr;
    std::vector<std::unique_ptr<TSeriesNode>> Children;
    bool Expanded = false;
    // Place of the node among its siblings (top-level nodes: among the top level).
    int Row = 0;
    // Level of the node: 0 for the two top-level nodes.
    int Level() const;
};

// Line texts of the header query and the tree query.
inline constexpr int TreeQuerySelectLine = 0;
inline constexpr int TreeQueryGroupLine = 4;
inline constexpr int TreeQueryOrderLine = 5;
QStringList TreeQueryLines();
// Lines 0, 4 and 5 of the tree query for a grouping order.
QString TreeSelectLine(const TGroupOrder& order);
QString TreeGroupLine(const TGroupOrder& order);
QString TreeOrderLine(const TGroupOrder& order);

// Reads a grouping order written as three of "name", "date", "project" separated by commas
// (for example "date,name,project"). Throws EAppError when the text is not such an order.
TGroupOrder ParseGroupOrder(const QString& text);

// The series tree of a job database window without its widgets: the tree query, the grouping
// order, the nodes with their filters, and the application of a node's filter to the header
// query. The tree is rebuilt whole by Rebuild, never node by node.
class TSeriesTree {
public:
    TSeriesTree();

    // The tree query; its connection is the window's.
    DbQuery TreeQuery;

    const TGroupOrder& Order() const { return order_; }
    // Sets the grouping order and rewrites the select, grouping and order lines of the tree query.
    void SetOrder(const TGroupOrder& order);

    // Rebuilds all nodes from the database (through the tree query's connection) and returns
    // the node to select: the deepest group of the series `headerId` (the text of a header_id)
    // with its ancestors expanded, or "Összes" when the id is empty or names no series.
    TSeriesNode* Rebuild(const QString& headerId);
    void Clear();

    const std::vector<std::unique_ptr<TSeriesNode>>& TopLevel() const { return top_; }
    TSeriesNode* AllNode() const;     // "Összes", null before the first Rebuild
    TSeriesNode* NewDataNode() const; // "Új adatok"

    // Path of a node: the node texts from the top level down, separated by "/".
    static QString NodePath(const TSeriesNode* node);
    // The node a path names ("Összes/Customer/dd.mm.yyyy/Project", or a shorter part of it,
    // or "Új adatok"). Node texts may themselves contain "/". Null when no node matches; with
    // two groups of one text the first one in the tree's order is taken.
    TSeriesNode* FindNode(const QString& path) const;

private:
    TGroupOrder order_ = InitialGroupOrder;
    std::vector<std::unique_ptr<TSeriesNode>> top_;
};

// The filter line (line 10 of the header query) of a node: a blank and the condition of every
// node on the path from the top level down to it.
QString FilterText(const TSeriesNode* node);
// Applies a node's filter to the header query: when the query is open, it is closed, line 10
// and the parameters of the path are set, and it is opened again. Returns false (and changes
// nothing) when the query is not open.
bool ApplyFilter(const TSeriesNode* node, DbQuery& headers);
// Sets line 10 and the parameters of a node's path without opening the query.
void SetFilter(const TSeriesNode* node, DbQuery& headers);

// Text of a day as the tree shows it: "dd.mm.yyyy".
QString DayText(double day);

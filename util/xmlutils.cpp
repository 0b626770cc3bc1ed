/*
 * Finds nodes in a pugixml tree by element name or by XPath, giving an empty result instead of an
 * exception when there is no root element or an expression is malformed. Both XPath functions run
 * their query through RunXPath, which catches what the evaluation throws and reports it through
 * the optional error string.
 */
#include "util/xmlutils.h"

#include <cstring>
#include <exception>

pugi::xml_node XMLFindNodeByName(const pugi::xml_node& start, const QString& name)
{
    if (!start)
        return {};
    const QByteArray wanted = name.toUtf8();
    // find_node walks the subtree without recursion and skips the start node itself.
    return start.find_node([&wanted](const pugi::xml_node& node) { return std::strcmp(node.name(), wanted.constData()) == 0; });
}

namespace {

// Returns a value-initialized result on any caught exception, an empty node or nullopt, and leaves
// the error untouched when the pointer is null.
template <typename Run>
auto RunXPath(Run run, QString* error) -> decltype(run())
{
    // Debian builds pugixml with exceptions: a malformed expression throws.
    try {
        return run();
    } catch (const pugi::xpath_exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

pugi::xml_node SelectSingleNode(const pugi::xml_node& node, const QString& path, QString* error)
{
    if (!node)
        return {};
    const QByteArray query = path.toUtf8();
    // The UTF-8 query is held in a local, so its buffer outlives the evaluation.
    return RunXPath([&] { return node.select_node(query.constData()).node(); }, error);
}

pugi::xml_node SelectSingleNode(const pugi::xml_document& document, const QString& path, QString* error)
{
    return SelectSingleNode(document.document_element(), path, error);
}

std::optional<pugi::xpath_node_set> SelectNodes(const pugi::xml_document& document, const QString& path, QString* error)
{
    const pugi::xml_node root = document.document_element();
    if (!root)
        return std::nullopt;
    const QByteArray query = path.toUtf8();
    return RunXPath(
        [&]() -> std::optional<pugi::xpath_node_set> {
            pugi::xpath_node_set nodes = root.select_nodes(query.constData());
            // The sort puts the set in document order, whatever order the expression yields.
            nodes.sort();
            return nodes;
        },
        error);
}

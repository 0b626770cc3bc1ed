#pragma once
// Finding nodes in a pugixml document: by name, depth-first, and by XPath 1.0.

#include <QString>

#include <pugixml.hpp>

#include <optional>

// The first node below start (start itself excluded) whose name equals name, depth-first in document order.
pugi::xml_node XMLFindNodeByName(const pugi::xml_node& start, const QString& name);

// XPath against the document's root element (absolute paths work from the document root) or a given node.
// Nothing selected, no root element or a malformed expression give an empty node; a malformed expression also
// sets *error.
pugi::xml_node SelectSingleNode(const pugi::xml_document& document, const QString& path, QString* error = nullptr);
pugi::xml_node SelectSingleNode(const pugi::xml_node& node, const QString& path, QString* error = nullptr);
// All nodes selected, in document order; no value without a root element or for a malformed expression.
std::optional<pugi::xpath_node_set> SelectNodes(const pugi::xml_document& document, const QString& path,
                                                QString* error = nullptr);

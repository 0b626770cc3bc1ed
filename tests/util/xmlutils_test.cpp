#include "util/xmlutils.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

pugi::xml_document Parse(const char* xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml)) << xml;
    return doc;
}

TEST(XmlUtils, FindNodeByNameIsDepthFirstAndSkipsTheStart)
{
    const pugi::xml_document doc = Parse("<a><b><c id='1'/></b><c id='2'/></a>");
    EXPECT_STREQ(XMLFindNodeByName(doc, "c").attribute("id").value(), "1");
    const pugi::xml_node a = doc.document_element();
    EXPECT_FALSE(XMLFindNodeByName(a, "a"));
    EXPECT_TRUE(XMLFindNodeByName(doc, "a"));
    EXPECT_FALSE(XMLFindNodeByName(doc, "C")); // case-sensitive
    EXPECT_FALSE(XMLFindNodeByName(pugi::xml_node(), "c"));

    const pugi::xml_document prefixed = Parse("<r><ns:item/><item/></r>");
    EXPECT_STREQ(XMLFindNodeByName(prefixed, "ns:item").name(), "ns:item");
}

TEST(XmlUtils, XPathSelection)
{
    const pugi::xml_document doc =
        Parse("<KN.OCR><ERROR Find='rn' ReplaceBy='m'/><ERROR Find='l' ReplaceBy='I'/><OTHER/></KN.OCR>");
    EXPECT_STREQ(SelectSingleNode(doc, "ERROR").attribute("Find").value(), "rn"); // relative to the root element
    EXPECT_STREQ(SelectSingleNode(doc, "//KN.OCR/ERROR[2]").attribute("Find").value(), "l");
    EXPECT_FALSE(SelectSingleNode(doc, "//MISSING"));
    EXPECT_STREQ(SelectSingleNode(doc.document_element().child("OTHER"), "../ERROR").attribute("Find").value(), "rn");

    const auto errors = SelectNodes(doc, "//KN.OCR/ERROR");
    ASSERT_TRUE(errors.has_value());
    ASSERT_EQ(errors->size(), 2u);
    EXPECT_STREQ((*errors)[1].node().attribute("ReplaceBy").value(), "I");
    const auto none = SelectNodes(Parse("<A/>"), "//ERROR");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    EXPECT_FALSE(SelectNodes(pugi::xml_document(), "//ERROR").has_value()); // no root element
    EXPECT_FALSE(SelectSingleNode(pugi::xml_document(), "//ERROR"));
}

TEST(XmlUtils, MalformedXPathIsAFailureNotAnException)
{
    const pugi::xml_document doc = Parse("<a><b/></a>");
    QString error;
    EXPECT_FALSE(SelectSingleNode(doc, "//b[", &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(SelectNodes(doc, "!!", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

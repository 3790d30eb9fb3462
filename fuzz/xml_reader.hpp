/*
 * Parses XML text with libxml2, validates it against the log or the report schema and gathers the
 * library's messages in one shared string. Building an xml_document clears that string and parses;
 * validation then appends to it, so errors() has to be read before another document is built. Each
 * schema is loaded on first use and kept, and one that cannot be read ends the process. The
 * functions after the classes search a parsed tree, whose nodes belong to the document and are
 * gone once it is destroyed.
 */
#ifndef ORVEL_FUZZ_XML_READER_HPP
#define ORVEL_FUZZ_XML_READER_HPP

// Reads the documents the XML writers produce back with libxml2, a conforming parser, and
// validates them against the library's schemas (docs/*.xsd).

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef ORVEL_FUZZ_DOCS_DIR
#error "ORVEL_FUZZ_DOCS_DIR must name the directory of the schemas"
#endif

namespace orvel_fuzz {

// The messages libxml2 gave since the last document was read, instead of on the standard error.
inline std::string& xml_errors() {
    static std::string errors;
    return errors;
}

// The library may deliver one message in several pieces, so each is appended as it comes. A piece
// longer than 1023 characters is cut.
inline void collect_xml_error(void*, char const* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    xml_errors() += buffer;
}

// Both classes call this before any other libxml2 function, so the collector is in place before a
// message can arrive. The static makes the setup run once.
inline void quiet_xml() {
    static bool const done = [] {
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, collect_xml_error);
        return true;
    }();
    (void)done;
}

class xml_schema {
public:
    explicit xml_schema(char const* path) {
        quiet_xml();
        xmlSchemaParserCtxtPtr const parser = xmlSchemaNewParserCtxt(path);
        schema_ = xmlSchemaParse(parser);
        // The context serves only the parsing; the schema outlives it and is freed by the
        // destructor.
        xmlSchemaFreeParserCtxt(parser);
        if (schema_ == nullptr) {
            std::fprintf(stderr, "cannot read the schema %s: %s\n", path, xml_errors().c_str());
            std::abort();
        }
    }
    // A copy would free the same schema a second time.
    xml_schema(xml_schema const&) = delete;
    xml_schema& operator=(xml_schema const&) = delete;
    ~xml_schema() { xmlSchemaFree(schema_); }

    xmlSchemaPtr get() const { return schema_; }

private:
    xmlSchemaPtr schema_ = nullptr;
};

inline xml_schema const& log_schema() {
    static xml_schema const schema(ORVEL_FUZZ_DOCS_DIR "/orvel-test-log.xsd");
    return schema;
}

inline xml_schema const& report_schema() {
    static xml_schema const schema(ORVEL_FUZZ_DOCS_DIR "/orvel-test-report.xsd");
    return schema;
}

class xml_document {
public:
    explicit xml_document(std::string const& text) {
        quiet_xml();
        xml_errors().clear();
        // Network access is off, and the parser's built-in size limits are lifted so that a large
        // document is not refused for its length. The file name only appears in messages.
        doc_ = xmlReadMemory(text.data(), static_cast<int>(text.size()), "fuzz.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_HUGE);
    }
    xml_document(xml_document const&) = delete;
    xml_document& operator=(xml_document const&) = delete;
    ~xml_document() { xmlFreeDoc(doc_); }

    // Without the recovery option libxml2 returns no tree for ill-formed text.
    bool well_formed() const { return doc_ != nullptr; }

    bool valid(xml_schema const& schema) const {
        xmlSchemaValidCtxtPtr const context = xmlSchemaNewValidCtxt(schema.get());
        xmlSchemaSetValidErrors(context, collect_xml_error, collect_xml_error, nullptr);
        int const result = xmlSchemaValidateDoc(context, doc_);
        xmlSchemaFreeValidCtxt(context);
        // Zero means valid; a positive result is a violation and a negative one an internal error,
        // and both count as not valid.
        return result == 0;
    }

    std::string errors() const { return xml_errors() + "\n"; }

    xmlNodePtr root() const { return xmlDocGetRootElement(doc_); }

private:
    xmlDocPtr doc_ = nullptr;
};

inline bool is_element(xmlNodePtr node, char const* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           xmlStrEqual(node->name, reinterpret_cast<xmlChar const*>(name));
}

inline std::string attribute(xmlNodePtr node, char const* name) {
    xmlChar* const value = xmlGetProp(node, reinterpret_cast<xmlChar const*>(name));
    std::string text = value != nullptr ? reinterpret_cast<char const*>(value) : "";
    // xmlGetProp returns a copy that the caller must free. A missing attribute and an empty one
    // both come back as empty text.
    xmlFree(value);
    return text;
}

// The text of the node's own character data, without that of its child elements.
inline std::string own_text(xmlNodePtr node) {
    std::string text;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_TEXT_NODE && child->content != nullptr)
            text += reinterpret_cast<char const*>(child->content);
    return text;
}

// The elements with one of the given names below node, in document order.
inline void find_elements(xmlNodePtr node, std::vector<char const*> const& names,
                          std::vector<xmlNodePtr>& found) {
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        for (char const* name : names)
            if (is_element(child, name))
                found.push_back(child);
        // The search also goes below a match, so nested matches follow the outer one. Results are
        // added to what found already holds.
        find_elements(child, names, found);
    }
}

} // namespace orvel_fuzz

#endif

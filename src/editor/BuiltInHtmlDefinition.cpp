/*
 * Supplies the raw-HTML editor's syntax definition as one XML text kept in a raw string literal
 * and returned as a QString for the caller to parse.
 */
#include "editor/BuiltInHtmlDefinition.h"

namespace qv
{

// Because the patterns live inside XML, "<", ">" and "&" must be written as entities, or the
// document would not parse. The custom ")xml" delimiter keeps the literal from ending early at a
// ')"' sequence in the text. The Comment, CDATA, Doctype and Escape contexts each span from a
// start pattern to an end pattern, while Tags and Entities each match a single entryRegEx. The
// string and attribute contexts are nested inside Tags. The CDATA start "<![CDATA[" also begins
// with the Doctype start "<!".
QString BuiltInHtmlDefinition()
{
    // The block markers are in extended mode: line breaks and tabs are not
    // part of the pattern, "\ " is a space and "\#" a number sign.
    static const char* const text = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<highlightDefinition version="1.1">
	<name>HTML</name>
	<blockStartMarker indent="1">(?x)
		(&lt;(?i:head|body|table|thead|tbody|tfoot|tr|div|select|fieldset|style|script|ul|ol|li|form|dl)\b.*?&gt;
		|&lt;!--(?!.*--\s*&gt;)
		|^&lt;!--\ \#tminclude\ (?&gt;.*?--&gt;)$
		|&lt;\?(?:php)?.*\b(if|for(each)?|while)\b.+:
		|\{\{?(if|foreach|capture|literal|foreach|php|section|strip)
		|\{\s*($|\?&gt;\s*$|//|/\*(.*\*/\s*$|(?!.*?\*/)))
		)</blockStartMarker>
	<blockEndMarker>(?x)
		(&lt;/(?i:head|body|table|thead|tbody|tfoot|tr|div|select|fieldset|style|script|ul|ol|li|form|dl)&gt;
		|^(?!.*?&lt;!--).*?--\s*&gt;
		|^&lt;!--\ end\ tminclude\ --&gt;$
		|&lt;\?(?:php)?.*\bend(if|for(each)?|while)\b
		|\{\{?/(if|foreach|capture|literal|foreach|php|section|strip)
		|^[^{]*\}
		)</blockEndMarker>
	<contexts defaultColor="#0" caseSensitive="no">
		<highlightContext name="Comment" highlightColor="#236E25">
			<startRegEx>&lt;!--</startRegEx>
			<endRegEx>--&gt;</endRegEx>
			<highlightContext name="todos" highlightColor="#FF0000" backgroundColor="#FFFF00">
				<keywords>
					<string>TODO</string>
					<string>HACK</string>
				</keywords>
			</highlightContext>
		</highlightContext>
		<highlightContext name="CDATA" highlightColor="#FF0000">
			<startRegEx>&lt;!\s*\[CDATA\s*\[</startRegEx>
			<endRegEx>\]\s*\]\s*&gt;</endRegEx>
		</highlightContext>
		<highlightContext name="Doctype" highlightColor="#236E25">
			<startRegEx>&lt;!</startRegEx>
			<endRegEx>&gt;</endRegEx>
		</highlightContext>
		<highlightContext name="Escape" highlightColor="#236E25">
			<startRegEx>&lt;\?</startRegEx>
			<endRegEx>\?&gt;</endRegEx>
		</highlightContext>
		<highlightContext name="Tags" highlightColor="#881280">
			<entryRegEx>(&lt;[^&gt;]*&gt;)</entryRegEx>
			<highlightContext name="Strings in Tags" highlightColor="#1A1AA6">
				<entryRegEx>("[^"&gt;&lt;]*")</entryRegEx>
			</highlightContext>
			<highlightContext name="Single Strings in Tags" highlightColor="#1A1AA6">
				<entryRegEx>('[^'&gt;&lt;]*')</entryRegEx>
			</highlightContext>
			<highlightContext name="Attributes in Tags" highlightColor="#994500">
				<entryRegEx>([\w-]*)[ \t]*=(?=[ \t]*"[^"&gt;&lt;]*")</entryRegEx>
			</highlightContext>
		</highlightContext>
		<highlightContext name="Entities" highlightColor="#881280" backgroundColor="#FFFF00">
			<entryRegEx>(&amp;\w{1,8};)</entryRegEx>
		</highlightContext>
	</contexts>
</highlightDefinition>
)xml";
    // The literal is static, but a new QString is decoded from UTF-8 on every call, matching the
    // encoding the XML declares.
    return QString::fromUtf8(text);
}

} // namespace qv

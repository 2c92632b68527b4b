// Two shapes g++ 12 gets wrong, kept out of the tree: a `?:` that makes an object inside
// a statement that awaits (the object is destroyed twice; a profile was once saved from
// freed memory that way), and an await in the condition of an `if` or `switch` (the
// awaited task is never freed). The value goes to a named local first.
#include "tests/Support/TestSupport.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The code with comments, string and character literals blanked (line breaks kept).
QString codeOnly(const QString& source) {
    QString out = source;
    const qsizetype n = source.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < n; ++i)
            if (out[i] != u'\n') out[i] = u' ';
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            const qsizetype end = source.indexOf(u'\n', i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'R' && next == u'"' && (i == 0 || !source[i - 1].isLetterOrNumber())) {
            const qsizetype open = source.indexOf(u'(', i);
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = source.indexOf(close, open);
            blank(i, end < 0 ? n : end + close.size());
            i = end < 0 ? n : end + close.size();
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && source[i - 1].isLetterOrNumber()))) {
            qsizetype j = i + 1;
            while (j < n && source[j] != c && source[j] != u'\n') j += source[j] == u'\\' ? 2 : 1;
            blank(i, j + 1);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The condition of an `if` or `switch` that starts the statement, when it awaits and
// declares nothing (`if (auto x = co_await f())` is compiled right).
bool awaitsInCondition(const QString& statement) {
    static const QRegularExpression head(QStringLiteral("^\\s*(?:else\\s+)?(?:if|switch)\\s*\\("));
    const auto match = head.match(statement);
    if (!match.hasMatch()) return false;
    int depth = 1;
    qsizetype end = match.capturedEnd();
    for (; end < statement.size() && depth > 0; ++end)
        depth += statement[end] == u'(' ? 1 : statement[end] == u')' ? -1 : 0;
    const QString condition = statement.mid(match.capturedEnd(), end - match.capturedEnd() - 1);
    static const QRegularExpression declaration(QStringLiteral("^\\s*(?:const\\s+)?auto\\b"));
    return condition.contains(QStringLiteral("co_await")) && !declaration.match(condition).hasMatch();
}

// The first lines of the statements that await and hold a conditional operator, or await
// in an if's or switch's condition.
QList<int> awaitShapes(const QString& source) {
    const QString code = codeOnly(source);
    QList<int> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= code.size(); ++i) {
        if (i < code.size() && code[i] != u';' && code[i] != u'{' && code[i] != u'}') continue;
        const QString statement = code.mid(start, i - start);
        if (statement.contains(QStringLiteral("co_await")) &&
            (statement.contains(u'?') || awaitsInCondition(statement)))
            lines << int(code.left(start + statement.indexOf(QStringLiteral("co_await"))).count(u'\n')) + 1;
        start = i + 1;
    }
    return lines;
}

TEST(AwaitShape, ConditionalsAndAwaitingConditionsAreFound) {
    const struct {
        const char* source;
        QList<int> lines;
    } cases[] = {
        {"x = co_await f(a,\n  m ? m() : P{});", {1}},
        {"const QString s = g ? co_await g(p)\n : co_await h(p);", {1}},
        {"const P p = m ? m() : P{};\nx = co_await f(p);", {}},
        {"x = co_await f(\"a?b\", '?'); // why?\n/* c ? d : e */", {}},
        {"x = co_await f(R\"(a ? b)\");", {}},
        {"if (ok) {\n  y = 1;\n  z = co_await f(ok ? 1 : 2);\n}", {3}},
        {"if (!co_await allowed()) co_return;", {1}},
        {"} else if (co_await allowed()) {", {1}},
        {"switch (co_await kind()) {", {1}},
        {"if (ready) x = co_await f();", {}},
        {"if (auto steps = co_await read()) {", {}},
        {"const bool ok = co_await allowed();\nif (!ok) co_return;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(awaitShapes(QString::fromUtf8(c.source)), c.lines);
    }
}

TEST(AwaitShape, NoStatementInTheTreeHasEitherShape) {
    QStringList found;
    int files = 0;
    for (const QString& top : {QStringLiteral("System"), QStringLiteral("Tessaly"), QStringLiteral("TessalyWidgets"),
                               QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("fuzz")}) {
        QDirIterator it(ts::test::sourceFolder() + u'/' + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) continue;
            ++files;
            for (int line : awaitShapes(QString::fromUtf8(file.readAll())))
                found << file.fileName().mid(ts::test::sourceFolder().size() + 1) + u':' + QString::number(line);
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

}  // namespace

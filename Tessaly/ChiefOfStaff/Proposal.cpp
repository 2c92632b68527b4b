/*
 * Decides which agents are active, stores proposal actions as JSON and sorts proposals. An
 * action's position in its variant is also its position in the table of key names: encoding goes
 * from the position to the key, decoding from the one key found back to the type to read.
 */
#include "Tessaly/ChiefOfStaff/Proposal.h"

#include <algorithm>

bool isActiveStaffAgent(StaffAgentID agent) {
    return std::find(activeStaffAgents.begin(), activeStaffAgents.end(), agent) != activeStaffAgents.end();
}

namespace {

// The order must be that of the alternatives in ProposalAction::Value, otherwise values are
// written and read under the wrong key. The texts are the stored keys, so data saved under an old
// name no longer decode after a rename.
const std::array<QString, 5>& caseNames() {
    static const std::array<QString, 5> names{QStringLiteral("createTask"), QStringLiteral("createReminder"),
                                              QStringLiteral("blockTime"), QStringLiteral("rescheduleTasks"),
                                              QStringLiteral("updateApplication")};
    return names;
}

// Reads the inner object of case I into the variant.
template <std::size_t I>
bool decodeCase(std::size_t index, const QJsonValue& inner, ProposalAction::Value& out, ts::json::Coder& coder) {
    // The type must be known at compile time while the index is known only at run time, so the
    // calls step through the alternatives: index 2 passes I = 0 and 1 and reads a BlockTime at I =
    // 2. The other branch ends the recursion after the last alternative.
    if constexpr (I < std::variant_size_v<ProposalAction::Value>) {
        if (index != I) return decodeCase<I + 1>(index, inner, out, coder);
        std::variant_alternative_t<I, ProposalAction::Value> value;
        if (!ts::json::decodeValue(inner, value, coder)) return false;
        out = std::move(value);
        return true;
    } else {
        return false;
    }
}

}  // namespace

namespace ts::json {

QJsonValue Codec<ProposalAction>::encode(const ProposalAction& action, Coder& coder) {
    const QString& name = caseNames()[action.value.index()];
    coder.push(name);
    const QJsonValue inner = std::visit([&](const auto& value) { return encodeValue(value, coder); }, action.value);
    coder.pop();
    return QJsonObject{{name, inner}};
}

bool Codec<ProposalAction>::decode(const QJsonValue& json, ProposalAction& out, Coder& coder) {
    if (!json.isObject()) return coder.fail(QStringLiteral("expected an object"));
    const QJsonObject object = json.toObject();
    std::optional<std::size_t> found;
    int count = 0;
    for (std::size_t i = 0; i < caseNames().size(); ++i) {
        if (!object.contains(caseNames()[i])) continue;
        ++count;
        found = i;
    }
    if (count != 1) return coder.fail(QStringLiteral("Invalid number of keys found, expected one."));
    coder.push(caseNames()[*found]);
    // Decoded into a local value, so that the caller's action stays unchanged on failure. The pop
    // comes before the test, to match the push on both paths.
    ProposalAction::Value value;
    const bool good = decodeCase<0>(*found, object.value(caseNames()[*found]), value, coder);
    coder.pop();
    if (!good) return false;
    out.value = std::move(value);
    return true;
}

}  // namespace ts::json

bool proposalPrecedes(const Proposal& a, const Proposal& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    // Normalising makes an accented letter equal whether it is stored as one code point or two.
    // Comparing code points instead of UTF-16 units puts characters beyond U+FFFF after all
    // others; as surrogates they would sort before U+E000.
    const QList<uint> left = a.title.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.title.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

void orderProposals(QList<Proposal>& proposals) {
    std::stable_sort(proposals.begin(), proposals.end(), proposalPrecedes);
}

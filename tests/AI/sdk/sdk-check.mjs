// Compares the provider requests Tessaly builds with the requests the official client
// libraries send for the same inputs. Each case carries the inputs and our request
// (method, path, headers, JSON body). The libraries are pointed at a capture server on
// 127.0.0.1; for each case we compare method, path, the content type and auth headers,
// and the JSON body (every key and value). Our top-level body keys must also be
// declared in the library's type definitions for that call.
//
//   node sdk-check.mjs <cases.json> <folder holding node_modules>
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [casesFile, installArg] = process.argv.slice(2);
const installDir = path.resolve(installArg);
const require = createRequire(path.join(installDir, 'package.json'));
const OpenAI = require('openai').default ?? require('openai');
const AnthropicModule = require('@anthropic-ai/sdk');
const Anthropic = AnthropicModule.default ?? AnthropicModule;

// The base paths under which each provider documents its OpenAI-compatible API.
const openAIBasePaths = {
  'OpenAI': '/v1',
  'Groq (Free)': '/openai/v1',
  'Together AI (Free)': '/v1',
  'OpenRouter': '/api/v1',
  'HuggingFace (Free)': '/v1',
  'Mistral AI': '/v1',
  'DeepSeek': '',
  'xAI Grok': '/v1',
  'LM Studio (Local)': '/v1',
};

// ---- type definitions -------------------------------------------------------------

function declaredKeys(module, file, name) {
  const text = readFileSync(path.join(installDir, 'node_modules', module, file), 'utf8');
  const lines = text.split('\n');
  const start = lines.findIndex((l) => l.startsWith(`export interface ${name} `));
  if (start < 0) throw new Error(`${name} not found in ${module}/${file}`);
  const keys = new Set();
  for (let i = start + 1; i < lines.length && lines[i] !== '}'; i++) {
    const m = /^ {4}(\w+)\??:/.exec(lines[i]);
    if (m) keys.add(m[1]);
  }
  return keys;
}

const declared = {
  chat: () => declaredKeys('openai', 'resources/chat/completions/completions.d.ts', 'ChatCompletionCreateParamsBase'),
  responses: () => declaredKeys('openai', 'resources/responses/responses.d.ts', 'ResponseCreateParamsBase'),
  messages: () => declaredKeys('@anthropic-ai/sdk', 'resources/messages/messages.d.ts', 'MessageCreateParamsBase'),
};

// ---- capture server -----------------------------------------------------------------

const captured = [];
const server = createServer((req, res) => {
  let data = '';
  req.on('data', (chunk) => (data += chunk));
  req.on('end', () => {
    const body = data ? JSON.parse(data) : null;
    captured.push({ method: req.method, path: req.url, headers: req.headers, body });
    const model = body?.model ?? 'm';
    let reply;
    if (req.url.endsWith('/messages')) {
      reply = { id: 'msg_1', type: 'message', role: 'assistant', model, content: [{ type: 'text', text: 'ok' }],
                stop_reason: 'end_turn', usage: { input_tokens: 1, output_tokens: 1 } };
    } else if (req.url.endsWith('/responses')) {
      reply = { id: 'resp_1', object: 'response', created_at: 1, status: 'completed', model,
                output: [{ type: 'message', id: 'm1', status: 'completed', role: 'assistant',
                           content: [{ type: 'output_text', text: 'ok', annotations: [] }] }] };
    } else {
      reply = { id: 'c1', object: 'chat.completion', created: 1, model,
                choices: [{ index: 0, message: { role: 'assistant', content: 'ok' }, finish_reason: 'stop' }],
                usage: { prompt_tokens: 1, completion_tokens: 1, total_tokens: 2 } };
    }
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(JSON.stringify(reply));
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- the libraries' calls for the same inputs ------------------------------------------

const dataURL = (a) => `data:${a.mimeType};base64,${a.base64Data}`;

async function sendWithLibrary(c) {
  const i = c.inputs;
  const attachments = i.attachments ?? [];
  if (c.kind === 'messages') {
    const client = new Anthropic({ apiKey: c.key, baseURL: origin, maxRetries: 0 });
    const content = attachments.length === 0 ? i.prompt : [
      ...attachments.map((a) => ({
        type: a.mimeType === 'application/pdf' ? 'document' : 'image',
        source: { type: 'base64', media_type: a.mimeType, data: a.base64Data },
      })),
      { type: 'text', text: i.prompt },
    ];
    const params = { model: i.model, max_tokens: i.limit, messages: [{ role: 'user', content }] };
    if (i.system) params.system = i.system;
    if (i.effort) params.output_config = { effort: i.effort };
    await client.messages.create(params);
    return;
  }
  // Cloudflare documents its OpenAI-compatible API under the account's path.
  const basePath = c.provider === 'Cloudflare Workers AI'
    ? `/client/v4/accounts/${c.account}/ai/v1`
    : openAIBasePaths[c.provider];
  if (basePath === undefined) throw new Error(`no documented base path for ${c.provider}`);
  const client = new OpenAI({ apiKey: c.key, baseURL: origin + basePath, maxRetries: 0 });
  const messages = [];
  if (i.system) messages.push({ role: 'system', content: i.system });
  if (c.kind === 'responses') {
    messages.push({ role: 'user', content: i.prompt });
    const params = { model: i.model, input: messages, store: false, max_output_tokens: i.limit };
    if (i.effort) params.reasoning = { effort: i.effort };
    await client.responses.create(params);
    return;
  }
  const content = attachments.length === 0 ? i.prompt : [
    ...attachments.map((a) => a.mimeType === 'application/pdf'
      ? { type: 'file', file: { filename: a.filename, file_data: dataURL(a) } }
      : { type: 'image_url', image_url: { url: dataURL(a) } }),
    { type: 'text', text: i.prompt },
  ];
  messages.push({ role: 'user', content });
  const params = { model: i.model, messages };
  // Reasoning models take max_completion_tokens and no temperature.
  if (c.kind === 'chat-reasoning') params.max_completion_tokens = i.limit;
  else params.max_tokens = i.limit;
  if (i.temperature !== undefined && c.kind !== 'chat-reasoning') params.temperature = i.temperature;
  if (i.effort) params.reasoning_effort = i.effort;
  await client.chat.completions.create(params);
}

// ---- comparison -----------------------------------------------------------------------

function differences(ours, theirs, at = 'body') {
  const out = [];
  const kind = (v) => (Array.isArray(v) ? 'array' : v === null ? 'null' : typeof v);
  if (kind(ours) !== kind(theirs)) return [`${at}: ours is ${kind(ours)} ${JSON.stringify(ours)}, library sends ${kind(theirs)} ${JSON.stringify(theirs)}`];
  if (kind(ours) === 'array') {
    if (ours.length !== theirs.length) out.push(`${at}: ${ours.length} elements, library sends ${theirs.length}`);
    for (let k = 0; k < Math.min(ours.length, theirs.length); k++) out.push(...differences(ours[k], theirs[k], `${at}[${k}]`));
  } else if (kind(ours) === 'object') {
    for (const key of Object.keys(ours)) if (!(key in theirs)) out.push(`${at}.${key}: only in ours`);
    for (const key of Object.keys(theirs)) if (!(key in ours)) out.push(`${at}.${key}: only sent by the library`);
    for (const key of Object.keys(ours)) if (key in theirs) out.push(...differences(ours[key], theirs[key], `${at}.${key}`));
  } else if (ours !== theirs) {
    out.push(`${at}: ours ${JSON.stringify(ours)}, library sends ${JSON.stringify(theirs)}`);
  }
  return out;
}

// Headers compared exactly, per call kind.
const exactHeaders = { messages: ['content-type'], default: ['content-type', 'authorization'] };

// The messages API takes the key either as "x-api-key" (ours) or as a bearer token
// (what newer libraries send; the library itself accepts both), and every request
// names an API version; the version we pin may be older than the library's own.
function anthropicHeaderProblems(ours, theirs, notes) {
  const problems = [];
  const key = ours['x-api-key'];
  if (!key) problems.push('header x-api-key missing from ours');
  const libraryKey = theirs['x-api-key'] ?? theirs['authorization']?.replace(/^Bearer /, '');
  if (key !== libraryKey) problems.push(`API key: ours ${JSON.stringify(key)}, library ${JSON.stringify(libraryKey)}`);
  if (!ours['anthropic-version'] || !theirs['anthropic-version']) problems.push('header anthropic-version missing');
  else if (ours['anthropic-version'] !== theirs['anthropic-version'])
    notes.push(`anthropic-version: ours ${ours['anthropic-version']}, library ${theirs['anthropic-version']}`);
  return problems;
}

const cases = JSON.parse(readFileSync(casesFile, 'utf8')).cases;
let failures = 0;
for (const c of cases) {
  const problems = [];
  const notes = [];
  try {
    captured.length = 0;
    await sendWithLibrary(c);
    const got = captured[0];
    if (!got) throw new Error('the library sent nothing');
    if (got.method !== c.ours.method) problems.push(`method ${c.ours.method}, library ${got.method}`);
    if (got.path !== c.ours.path) problems.push(`path ${c.ours.path}, library ${got.path}`);
    if (c.kind === 'messages') problems.push(...anthropicHeaderProblems(c.ours.headers, got.headers, notes));
    for (const name of exactHeaders[c.kind] ?? exactHeaders.default) {
      const ours = c.ours.headers[name];
      const theirs = got.headers[name];
      if (ours !== theirs) problems.push(`header ${name}: ours ${JSON.stringify(ours)}, library ${JSON.stringify(theirs)}`);
    }
    problems.push(...differences(c.ours.body, got.body));
    const known = declared[c.kind.startsWith('chat') ? 'chat' : c.kind]();
    for (const key of Object.keys(c.ours.body))
      if (!known.has(key)) problems.push(`body key "${key}" is not declared in the library's parameter type`);
  } catch (e) {
    problems.push(`error: ${e.message}`);
  }
  if (problems.length) {
    failures++;
    console.log(`FAIL ${c.name}\n  ${problems.join('\n  ')}`);
  } else {
    console.log(`ok   ${c.name}${notes.length ? ` (note: ${notes.join('; ')})` : ''}`);
  }
}
server.close();
process.exit(failures ? 1 : 0);

// Runs the Khronos glTF validator over every .glb in the folders given and prints each
// problem of severity error; exits 1 when there is one, 2 when the validator is missing.
'use strict';
const fs = require('fs');
const path = require('path');

let validator;
try {
  validator = require(process.env.KNEAD_GLTF_VALIDATOR || 'gltf-validator');
} catch (e) {
  console.error('gltf-validator is not installed (scripts/setup.sh installs it): ' + e.message);
  process.exit(2);
}

function glbFiles(dir) {
  const out = [];
  for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...glbFiles(p));
    else if (entry.name.endsWith('.glb')) out.push(p);
  }
  return out.sort();
}

async function main() {
  const dirs = process.argv.slice(2);
  if (dirs.length === 0) {
    console.error('usage: node validate-gltf.js FOLDER...');
    process.exit(2);
  }
  let files = [];
  for (const d of dirs) files = files.concat(glbFiles(d));
  if (files.length === 0) {
    console.error('no .glb files under ' + dirs.join(', '));
    process.exit(1);
  }
  let failed = 0;
  for (const file of files) {
    const bytes = new Uint8Array(fs.readFileSync(file));
    const report = await validator.validateBytes(bytes, {uri: path.basename(file), maxIssues: 50});
    const errors = report.issues.messages.filter((m) => m.severity === 0);
    if (errors.length > 0) {
      ++failed;
      for (const m of errors) console.log(file + ': ' + m.code + ' ' + (m.pointer || '') + ' ' + m.message);
    }
  }
  console.log(files.length + ' files checked, ' + failed + ' with errors');
  process.exit(failed > 0 ? 1 : 0);
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});

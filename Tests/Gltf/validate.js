// Runs the Khronos glTF validator on one file and prints the errors it reports as JSON:
//   node validate.js VALIDATOR_PACKAGE_DIR FILE   ->   {"numErrors": N, "errors": {"CODE": count, ...}}
// Exit status 0 when the file was validated (whatever it holds), 2 when the validator could not run.
'use strict';
const fs = require('fs');

const [validatorDir, file] = process.argv.slice(2);
const validator = require(validatorDir);
validator
  .validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 })
  .then((report) => {
    const errors = {};
    for (const message of report.issues.messages) {
      if (message.severity === 0) {
        errors[message.code] = (errors[message.code] || 0) + 1;
      }
    }
    console.log(JSON.stringify({ numErrors: report.issues.numErrors, errors }));
  })
  .catch((error) => {
    console.error(String(error));
    process.exit(2);
  });

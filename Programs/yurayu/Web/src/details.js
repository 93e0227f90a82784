// The details panel, generated from the nodes' reflection as the server describes it: one section
// per node, properties grouped by category, controls by kind, clamps from ClampMin/ClampMax, edit
// conditions greying out what does not apply, the tooltip and the unit note on hover and beneath.
// Every change is sent as one property edit; the server answers with the new details.

const NOTE_KEYS = ['Note', 'Units', 'HostNote'];

function el(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === 'class') e.className = v; else if (k in e) e[k] = v; else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}

function noteOf(meta) {
  for (const k of NOTE_KEYS) if (meta[k]) return meta[k];
  return '';
}

// "bEnableWind", "!bUseCurve", "Axis == X_Positive", "Axis != None": the forms the settings use.
function conditionHolds(condition, values) {
  if (!condition) return true;
  const c = condition.trim();
  let m = c.match(/^(!?)\s*([A-Za-z_]\w*)$/);
  if (m) return m[1] ? !values[m[2]] : !!values[m[2]];
  m = c.match(/^([A-Za-z_]\w*)\s*(==|!=)\s*(?:\w+::)?(\w+)$/);
  if (m) return (String(values[m[1]]) === m[3]) === (m[2] === '==');
  return true;
}

function numberInput(prop, value, onChange) {
  const input = el('input', { type: 'number', value: value ?? 0, step: 'any' });
  if (prop.meta.ClampMin !== undefined) input.min = prop.meta.ClampMin;
  if (prop.meta.ClampMax !== undefined) input.max = prop.meta.ClampMax;
  input.addEventListener('change', () => {
    let v = Number(input.value);
    if (!Number.isFinite(v)) return;
    if (input.min !== '' && v < Number(input.min)) v = Number(input.min);
    if (input.max !== '' && v > Number(input.max)) v = Number(input.max);
    input.value = v;
    onChange(v);
  });
  return input;
}

function controlFor(prop, value, bones, onChange) {
  switch (prop.control) {
    case 'bool': {
      const input = el('input', { type: 'checkbox', checked: !!value });
      input.addEventListener('change', () => onChange(input.checked));
      return input;
    }
    case 'number': return numberInput(prop, value, onChange);
    case 'enum': {
      const select = el('select');
      for (const name of prop.enumValues) select.append(el('option', { value: name, textContent: name, selected: name === value }));
      select.addEventListener('change', () => onChange(select.value));
      return select;
    }
    case 'bone': {
      const select = el('select');
      select.append(el('option', { value: '', textContent: '(none)' }));
      for (const name of bones) select.append(el('option', { value: name, textContent: name, selected: name === value }));
      select.addEventListener('change', () => onChange(select.value));
      return select;
    }
    case 'vector': {
      const box = el('span', { class: 'vec' });
      const current = Array.isArray(value) ? value.slice() : [0, 0, 0];
      current.forEach((v, i) => {
        const input = el('input', { type: 'number', value: v, step: 'any' });
        input.addEventListener('change', () => { current[i] = Number(input.value); onChange(current.slice()); });
        box.append(input);
      });
      return box;
    }
    default: {
      const text = el('textarea', { value: JSON.stringify(value, null, 1), spellcheck: false });
      text.addEventListener('change', () => {
        try { onChange(JSON.parse(text.value)); text.style.borderColor = ''; } catch { text.style.borderColor = '#f66'; }
      });
      return text;
    }
  }
}

function propertyRow(prop, value, values, bones, onChange) {
  const tooltip = [prop.meta.ToolTip, noteOf(prop.meta)].filter(Boolean).join('\n');
  const row = el('div', { class: 'prop', title: tooltip, 'data-property': prop.name });
  row.append(el('label', { textContent: prop.displayName }));
  const control = controlFor(prop, value, bones, onChange);
  row.append(control);
  const note = noteOf(prop.meta);
  if (note) row.append(el('span', { class: 'unit', textContent: note }));
  if (!conditionHolds(prop.meta.EditCondition, values)) {
    row.classList.add('disabled');
    row.querySelectorAll('input,select,textarea').forEach((c) => { c.disabled = true; });
  }
  return row;
}

export function renderDetails(container, details, sendEdit) {
  container.replaceChildren();
  for (const node of details.nodes) {
    const section = el('section', { 'data-node': node.index });
    section.append(el('h3', { textContent: `${node.index}: ${node.struct}` }));
    const values = Object.fromEntries(node.properties.map((p) => [p.name, p.value]));
    const categories = new Map();
    for (const prop of node.properties) {
      const category = prop.meta.Category || 'Default';
      if (!categories.has(category)) categories.set(category, []);
      categories.get(category).push(prop);
    }
    for (const [category, props] of categories) {
      const box = el('details', { open: true });
      box.append(el('summary', { textContent: category }));
      for (const prop of props) {
        if (prop.control === 'struct' && prop.fields) {
          const sub = el('details', { open: true, 'data-struct': prop.name });
          sub.append(el('summary', { textContent: prop.displayName, title: prop.meta.ToolTip || '' }));
          const fieldValues = prop.value || {};
          for (const field of prop.fields) {
            sub.append(propertyRow(field, fieldValues[field.name], fieldValues, details.bones,
              (v) => sendEdit({ node: node.index, property: prop.name, value: { [field.name]: v } })));
          }
          box.append(sub);
        } else {
          box.append(propertyRow(prop, prop.value, values, details.bones,
            (v) => sendEdit({ node: node.index, property: prop.name, value: v })));
        }
      }
      section.append(box);
    }
    container.append(section);
  }
}
